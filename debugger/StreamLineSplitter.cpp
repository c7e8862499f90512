#include "StreamLineSplitter.h"

QStringList StreamLineSplitter::feed(const QByteArray &chunk)
{
    const int nul = chunk.indexOf('\0');
    m_pending += nul < 0 ? chunk : chunk.left(nul);

    // Lines are cut on bytes and decoded whole, so a character whose bytes
    // arrive in two chunks stays intact.
    QStringList lines;
    int start = 0;
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n', start)) {
        if (end > start)
            lines << QString::fromLocal8Bit(m_pending.constData() + start, end - start).trimmed();
        start = end + 1;
    }
    if (start > 0)
        m_pending.remove(0, start);
    return lines;
}

QString StreamLineSplitter::takeRest()
{
    const QString rest = QString::fromLocal8Bit(m_pending).trimmed();
    m_pending.clear();
    return rest;
}
