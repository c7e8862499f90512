// Placeholder: replaced when the real debugger page lands in the debugger library.
#ifndef VYASMDEBUGGER_H
#define VYASMDEBUGGER_H

#include <QByteArray>
#include <QVector>
#include <QWidget>

class ZorvProject;
typedef quint32 tvar;

// Inert debugger page: setters and slots drop what they are given, and no body here emits a
// signal.
class VyASMDebugger : public QWidget
{
    Q_OBJECT
public:
    // After a registers reply the main window sends another VmStep in RunToMain and Next; in the
    // other modes it goes on to RAM.
    enum Mode { Init = 0, RunToMain = 1, Step = 2, Next = 3, Run = 4 };
    Q_ENUM(Mode)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)

    explicit VyASMDebugger(QWidget *parent = nullptr) : QWidget(parent) {}

    // Stays Init whatever setMode was given, so a registers reply never leads to another step.
    Mode mode() const { return Init; }
    void setMode(Mode) {}
    void setRamSize(tvar) {}
    void setStackDepth(tvar) {}
    void setRegisterCount(tvar) {}
    void storeFlags(tvar) {}
    void storeInterruptLevel(tvar) {}
    void setProject(ZorvProject *) {}
    void clearProject() {}
    void reset() {}
    bool loadDisassembly(const QByteArray &) { return false; }
    void applyTheme() {}

signals:
    void modeChanged(Mode m);
    void debugsyms(bool avail);
    void information(QString data);
    void error(QString data);
    void syncRam();

public slots:
    void updateRegisters(QVector<tvar>) {}
    // The int is the byte offset of the block within RAM; a read arrives as several blocks in
    // rising order.
    void setRam(int, QByteArray) {}
    void updateFlags(tvar) {}
    void updateISR(tvar) {}
    void updateRam() {}
    void updateInfo() {}
    void setEip(tvar) {}
};

#endif // VYASMDEBUGGER_H
