#pragma once

// Device text between two showings. A device may print far faster than a
// view can show lines, so the window shows its text a batch at a time: the
// newest `capacity` lines in arrival order, and how many older ones came
// since the last batch and were passed over. Adding a line costs the same
// however many wait, so no rate of text makes the reading slower.

#include <QString>
#include <QStringList>
#include <QVector>

class DeviceTextBatch
{
public:
    explicit DeviceTextBatch(int capacity);

    void add(const QString &line);
    // Nothing waits to be shown, nor was anything passed over.
    bool isEmpty() const { return m_count == 0 && m_skipped == 0; }
    int capacity() const { return m_lines.size(); }

    struct Batch
    {
        // How many lines came before `lines` and are not shown.
        qint64 skipped = 0;
        QStringList lines;
    };
    // The batch to show now; the next one starts empty.
    Batch take();

private:
    QVector<QString> m_lines; // a ring: the oldest kept line at m_first
    int m_first = 0;
    int m_count = 0;
    qint64 m_skipped = 0;
};
