/*
 * Passes run requests and results between the caller's thread and the worker through queued
 * signals, so runs requested in a row execute one after another. start() sends the input held at
 * that moment, and a later setInput() does not affect that run. The worker sends its data before
 * finished(), so the stored output is in place when finished(true) goes out.
 */
#include "CompilerController.h"

#include "CompilerWorker.h"

CompilerController::CompilerController(QObject *parent)
    : QObject(parent)
    , m_worker(new CompilerWorker)
{
    m_worker->moveToThread(&m_thread);
    // Direct: the worker goes with its thread, after the thread's loop ended.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater, Qt::DirectConnection);
    connect(this, &CompilerController::compile, m_worker, &CompilerWorker::compile, Qt::QueuedConnection);
    connect(m_worker, &CompilerWorker::finished, this, &CompilerController::worker_finished,
            Qt::QueuedConnection);
    connect(m_worker, &CompilerWorker::output, this, &CompilerController::worker_output, Qt::QueuedConnection);
    connect(m_worker, &CompilerWorker::data, this, &CompilerController::worker_stdout, Qt::QueuedConnection);
    m_thread.start(QThread::InheritPriority);
}

CompilerController::~CompilerController()
{
    // Comes before quit(): a run blocks the thread's event loop, so without the flag wait() would
    // last until the tool ended or its time limit passed.
    m_worker->abort();
    m_thread.quit();
    m_thread.wait();
}

void CompilerController::setRunTimeout(int ms)
{
    m_worker->setRunTimeout(ms);
}

bool CompilerController::isRunning() const
{
    return m_thread.isRunning();
}

void CompilerController::start(QStringList args)
{
    emit compile(args, m_input);
}

void CompilerController::worker_finished(bool result)
{
    emit finished(result);
}

void CompilerController::worker_output(QString line)
{
    emit output(line);
}

void CompilerController::worker_stdout(QByteArray data)
{
    m_stdoutData = data;
}
