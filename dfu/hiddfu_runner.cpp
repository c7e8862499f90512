#include "hiddfu_runner.h"

#include "hiddfu_uart_worker.h"
#include "hiddfu_worker.h"
#include "hiddfu_usb_worker.h"

hiddfu_runner::hiddfu_runner(int mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
{
    if (mode == Rs485)
        worker = new hiddfu_uart_worker(nullptr);
    else if (mode == Usb)
        worker = new hiddfu_usb_worker(nullptr);
    if (worker) {
        worker->moveToThread(&thread);
        connect(worker, &hiddfu_worker::finished, this, &hiddfu_runner::done, Qt::QueuedConnection);
        connect(worker, &hiddfu_worker::error, this, &hiddfu_runner::error, Qt::QueuedConnection);
        connect(worker, &hiddfu_worker::progress, this, &hiddfu_runner::progress, Qt::QueuedConnection);
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    }
    connect(&thread, &QThread::finished, this, &hiddfu_runner::threadFinished);
    thread.start(QThread::InheritPriority);
}

hiddfu_runner::~hiddfu_runner()
{
    // No operation may outlive the runner: stop it at its next check, end
    // the thread's event loops and wait for the thread to finish.
    if (worker)
        worker->requestAbort();
    if (thread.isRunning()) {
        thread.quit();
        thread.wait();
    }
    // A worker whose thread never ran has not been deleted by it.
    delete worker.data();
}

void hiddfu_runner::start(QString op, void *handle, QByteArray image, QVariantList params)
{
    Q_UNUSED(params);
    if (busy) {
        emit error(hiddfu_worker::CommunicationError, tr("Busy"));
        return;
    }
    const bool flash = op == QLatin1String("flash");
    const bool erase = op == QLatin1String("eerase");
    if ((!flash && !erase) || !worker || !thread.isRunning()) {
        emit error(hiddfu_worker::CommunicationError, QStringLiteral("Unsupported operation"));
        return;
    }
    if (m_mode == Rs485 && handle)
        static_cast<QObject *>(handle)->moveToThread(&thread);
    // A new operation starts without an old abort request; one made after
    // this point is seen by the operation, however early.
    worker->clearAbort();
    if (flash)
        QMetaObject::invokeMethod(worker, "flash", Qt::QueuedConnection, Q_ARG(void *, handle),
                                  Q_ARG(QByteArray, image));
    else
        QMetaObject::invokeMethod(worker, "eeprom_erase", Qt::QueuedConnection, Q_ARG(void *, handle));
    busy = true;
}

void hiddfu_runner::start(QString op, void *handle, QByteArray image)
{
    start(op, handle, image, QVariantList());
}

void hiddfu_runner::abort()
{
    if (busy && worker) {
        worker->requestAbort();
        QMetaObject::invokeMethod(worker, "abort", Qt::QueuedConnection);
        thread.quit();
        thread.wait(1000);
    }
    if (thread.isRunning()) {
        thread.quit();
        thread.wait(100);
    }
}

void hiddfu_runner::cancel()
{
    if (busy && worker)
        worker->requestAbort();
}

void hiddfu_runner::done(bool status)
{
    Q_UNUSED(status);
    busy = false;
}

void hiddfu_runner::threadFinished()
{
}
