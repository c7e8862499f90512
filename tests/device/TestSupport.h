#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

// "C0 01 02" -> the bytes it spells.
inline QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Runs the event loop until the condition holds or the time is up; false
// when the time ran out. The one bounded wait of the tests (device, dfu,
// debugger, shell).
inline bool waitUntil(const std::function<bool()> &condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

#include <QString>

#include <ostream>

// Lets queued work run for a moment, to show that nothing more arrives.
inline void pumpEvents(int ms)
{
    waitUntil([] { return false; }, ms);
}

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << bytes.toHex(' ').toUpper().toStdString();
}
