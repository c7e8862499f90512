/*
 * Runs the timing around one device's reports and leaves the transfers to a subclass's rawRead(),
 * rawWrite() and rawSendFeature(). A poll timer reads input and passes it to processInput(), which
 * emits it, ends the reply wait and then sends the next queued report. A write starts the reply
 * timer when its interval is not 0; if it runs out, nack() closes the device. readWaitingInput()
 * takes the same path without the poll, while waitForInput() reads directly and emits no report.
 */
#include "HIDProxy.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimerEvent>

#include <cstring>

HIDProxy::HIDProxy(QObject *parent)
    : QObject(parent)
    , m_replyTimer(this) // a child, so it follows the proxy to another thread
{
    // Interval 0 stands for no reply watch, so writes start no timer until setReplyTimeout() sets
    // more.
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setInterval(0);
    connect(&m_replyTimer, &QTimer::timeout, this, &HIDProxy::nack);
}

HIDProxy::~HIDProxy()
{
    m_writeQueue.clear();
}

void HIDProxy::setReportSize(int size)
{
    m_reportSize = qBound(0, size, MaxReportSize);
}

int HIDProxy::replyTimeout() const
{
    return m_replyTimer.interval();
}

void HIDProxy::setReplyTimeout(int ms)
{
    // QTimer::setInterval restarts a running timer with the new interval.
    m_replyTimer.setInterval(qMax(0, ms));
}

// A value below MinPollInterval, 0 included, is raised to it, so 2 gives 5 ms and polling cannot
// be switched off here. Until the first call the interval is 0, which means no polling.
void HIDProxy::setPollInterval(int ms)
{
    stopPolling();
    m_pollInterval = qMax(ms, MinPollInterval);
    if (isOpen())
        startPolling();
}

void HIDProxy::startPolling()
{
    stopPolling();
    if (m_pollInterval != 0)
        m_pollTimer = startTimer(m_pollInterval, Qt::CoarseTimer);
}

void HIDProxy::stopPolling()
{
    if (m_pollTimer != -1) {
        killTimer(m_pollTimer);
        m_pollTimer = -1;
    }
}

void HIDProxy::stopReplyWatch()
{
    // The updater drives a proxy from another thread with the watch off, so
    // the timer is only touched when it is in use.
    if (replyTimeout() != 0)
        m_replyTimer.stop();
}

void HIDProxy::discardQueue()
{
    m_writeQueue.clear();
}

// An id of 0x105 is cut to 0x05. -2 gives -1 even when reportID is set, which is how a queued
// report keeps its choice of no id byte.
int HIDProxy::writeReportId(int reportId) const
{
    if (reportId >= 0)
        return reportId & 0xFF;
    if (reportId == -1 && m_reportId >= 0)
        return m_reportId & 0xFF;
    return -1;
}

int HIDProxy::readReportId(int reportId) const
{
    if (reportId >= 0)
        return reportId & 0xFF;
    if (m_reportId >= 0)
        return m_reportId & 0xFF;
    return 0;
}

bool HIDProxy::writeReport(const QByteArray &data, int reportId)
{
    return writeReport(data.constData(), data.size(), reportId);
}

bool HIDProxy::writeReport(const char *data, int length, int reportId)
{
    if (replyTimeout() != 0)
        m_replyTimer.start(); // every write opens a new wait for a reply

    const int id = writeReportId(reportId);
    const int offset = id >= 0 ? 1 : 0;
    if (id >= 0)
        m_output[0] = quint8(id);
    // Bytes after the data are zero, so no part of an earlier report goes out again.
    std::memset(m_output + offset, 0, size_t(m_reportSize));
    // With an id byte and 63 data bytes the report is 64 long, exactly the size of m_output. Null
    // data goes out as zeros.
    const int copied = data ? qBound(0, length, m_reportSize) : 0;
    if (copied > 0)
        std::memcpy(m_output + offset, data, size_t(copied));
    return rawWrite(m_reportSize + offset);
}

bool HIDProxy::sendFeatureReport(const QByteArray &data, int reportId)
{
    quint8 report[MaxReportSize + 1] = {};
    // The id byte is there even when reportID is unset, then as 0, so three data bytes make a
    // length of 4.
    report[0] = quint8(readReportId(reportId));
    const int length = qMin(data.size(), MaxReportSize);
    if (length > 0)
        std::memcpy(report + 1, data.constData(), size_t(length));
    return rawSendFeature(reinterpret_cast<const char *>(report), length + 1);
}

void HIDProxy::queueReport(const QByteArray &data, int reportId)
{
    // The queue must be empty too, or a new report would overtake those kept earlier.
    if (!m_replyTimer.isActive() && m_writeQueue.isEmpty()) {
        writeReport(data, reportId);
        return;
    }
    if (data.isEmpty())
        return;
    // The id is settled now, so a later setReportID() does not change a report already queued.
    const int id = writeReportId(reportId);
    m_writeQueue.append(QueuedReport{data, id >= 0 ? id : -2});
}

int HIDProxy::waitForInput(int timeoutMs)
{
    if (!isOpen())
        return -1; // nothing to wait for, and nothing was lost
    int result = -1;
    QEventLoop loop;
    QTimer poll;
    QTimer timeout;
    poll.setSingleShot(true);
    poll.setInterval(0);
    timeout.setSingleShot(true);
    timeout.setInterval(qMax(0, timeoutMs));

    // The zero-interval timer reads once and restarts itself through the event loop, so other
    // events, the time-out among them, still run between reads.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        result = rawRead();
        if (result < 0) {
            close();
            emit disconnected();
            loop.quit();
        } else if (result == 0) {
            poll.start();
        } else {
            loop.quit();
        }
    });
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    timeout.start();
    loop.exec();
    poll.stop();
    timeout.stop();

    // A 9-byte report with an id byte counts as 8 data bytes.
    if (result > 0 && m_reportId >= 0)
        --result;
    return result;
}

QByteArray HIDProxy::inputData(int length) const
{
    const int offset = m_reportId >= 0 ? 1 : 0;
    const int available = qMax(0, m_inputCount - offset);
    const int n = qBound(0, length, available);
    return QByteArray(reinterpret_cast<const char *>(m_input + offset), n);
}

void HIDProxy::processInput(int count)
{
    if (count > 0) {
        count = qMin(count, int(sizeof(m_input)));
        const bool accepted = m_reportId == -1 || (m_reportId >= 0 && m_reportId <= 255 && m_input[0] == m_reportId);
        if (accepted) {
            stopReplyWatch();
            const QPointer<HIDProxy> alive(this);
            emit processInRequest(QByteArray(reinterpret_cast<const char *>(m_input), count));
            if (!alive)
                return; // a receiver deleted the proxy
        }
    } else if (count < 0) {
        close();
        emit disconnected();
        return;
    }

    // An empty read gets here too. One report goes out per call, as its write may start a new
    // wait.
    if (!m_replyTimer.isActive() && !m_writeQueue.isEmpty() && isOpen()) {
        const QueuedReport next = m_writeQueue.takeFirst();
        writeReport(next.data, next.reportId);
    }
}

int HIDProxy::readWaitingInput(int maxReports)
{
    const QPointer<HIDProxy> alive(this);
    int reports = 0;
    // A receiver may close or delete the proxy while it handles a report, so both are checked
    // before the next read.
    while (alive && isOpen() && reports < maxReports) {
        const int count = rawRead();
        if (count == 0)
            break;
        // A lost device is closed and told as the poll tells it.
        processInput(count);
        if (count < 0)
            break;
        ++reports;
    }
    return reports;
}

void HIDProxy::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_pollTimer) {
        QObject::timerEvent(event);
        return;
    }
    if (isOpen()) {
        processInput(rawRead());
    } else {
        discardQueue();
        stopPolling();
    }
}

void HIDProxy::nack()
{
    close();
    emit disconnected();
    emit deviceChanged(QString());
}
