#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Cuts the bytes a child process writes on one channel into lines. Each chunk
// counts up to its first NUL byte; lines end at '\n', are decoded from the
// local 8-bit encoding and trimmed of white space at both ends. Empty segments
// (two newlines in a row) give no line; a segment of blanks gives an empty
// line. Text not yet ended by a newline waits for a later chunk.
class StreamLineSplitter
{
public:
    // The lines this chunk completes, in order.
    QStringList feed(const QByteArray &chunk);

    // The trimmed text after the last newline (empty when there is none); the
    // buffer is empty afterwards.
    QString takeRest();

    void clear() { m_pending.clear(); }
    bool hasPending() const { return !m_pending.isEmpty(); }

private:
    QByteArray m_pending;
};
