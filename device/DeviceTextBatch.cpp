/*
 * Keeps the newest lines in a fixed ring whose slots are reused: once it is full add() overwrites
 * the oldest line, and take() empties it oldest first.
 */
#include "DeviceTextBatch.h"

#include <QtGlobal>

// At least one slot, since add() takes remainders by the size.
DeviceTextBatch::DeviceTextBatch(int capacity)
    : m_lines(qMax(1, capacity))
{
}

void DeviceTextBatch::add(const QString &line)
{
    const int size = m_lines.size();
    if (m_count < size) {
        m_lines[(m_first + m_count) % size] = line;
        ++m_count;
        return;
    }
    // Full: the oldest line makes room.
    m_lines[m_first] = line;
    // With three slots and m_first at 2, the oldest line is now at (2 + 1) % 3 = 0.
    m_first = (m_first + 1) % size;
    ++m_skipped;
}

DeviceTextBatch::Batch DeviceTextBatch::take()
{
    Batch batch;
    batch.skipped = m_skipped;
    batch.lines.reserve(m_count);
    const int size = m_lines.size();
    for (int i = 0; i < m_count; ++i) {
        QString &line = m_lines[(m_first + i) % size];
        batch.lines.append(line);
        line.clear();
    }
    m_first = 0;
    m_count = 0;
    m_skipped = 0;
    return batch;
}
