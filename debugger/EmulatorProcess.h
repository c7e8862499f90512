#pragma once

#include <QProcess>

#include <sys/types.h>

// The QProcess of the local emulator. The child leads a process group of its
// own (so a signal to the group reaches it and nothing of the IDE), and it
// gets SIGHUP, which velmora-zdb reads as a console close, when the thread
// that started it ends without stopping it, so that no emulator outlives an
// IDE that crashed or was killed.
class EmulatorProcess : public QProcess
{
    Q_OBJECT

public:
    explicit EmulatorProcess(QObject *parent = nullptr);

    // Sends the signal to the child's process group (to the child alone when
    // it has no group of its own). False when nothing runs or the signal
    // could not be sent.
    bool signalGroup(int signalNumber);

protected:
    void setupChildProcess() override;

private:
    const pid_t m_parentPid;
};
