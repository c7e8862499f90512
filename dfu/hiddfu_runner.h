#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <QVariant>

#include "hiddfu_worker.h"

// Runs bootloader operations ("flash", "eerase") in a worker thread of its
// own and passes the worker's results back to the GUI thread. Mode 0 talks
// USB HID (handle: HIDProxy*), mode 1 RS485 (handle: UARTCommunicator*, moved
// into the worker thread for the operation and handed back when it ends).
// "flash" writes the image it is given, the bytes the window checked; the
// worker shares them and never reads the package file.
class hiddfu_runner : public QObject
{
    Q_OBJECT

public:
    enum Mode { Usb = 0, Rs485 = 1 };

    explicit hiddfu_runner(int mode, QObject *parent = nullptr);
    ~hiddfu_runner() override;

    int mode() const { return m_mode; }
    bool isBusy() const { return busy; }
    // The worker, for settings such as its busy limits; null for an unknown mode.
    hiddfu_worker *workerObject() const { return worker; }

signals:
    void progress(int val);
    void error(int code, QVariant param);

public slots:
    void start(QString op, void *handle, QByteArray image, QVariantList params);
    void start(QString op, void *handle, QByteArray image);
    void abort();
    // Asks the running operation to stop at its next check; unlike abort the
    // thread goes on, so the runner takes new operations afterwards.
    void cancel();

private slots:
    void done(bool status);
    void threadFinished();

private:
    QThread thread;
    int m_mode;
    bool busy = false;
    // Deleted in its own thread when the thread finishes.
    QPointer<hiddfu_worker> worker;
};
