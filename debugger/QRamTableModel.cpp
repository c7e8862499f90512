/*
 * Keeps the RAM window as one flat byte array and maps it to cells by row * 16 + column. resize()
 * sets the window's length, and write() and update() change bytes within it without ever growing
 * it. Text is made only when a view asks for a cell, so a format change touches no stored byte and
 * just has the cells redrawn.
 */
#include "QRamTableModel.h"

#include "QRamViewConfig.h"

QRamTableModel::QRamTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Queued connections and signal spies pass the format by its type name.
    qRegisterMetaType<QRamTableModel::Type>("QRamTableModel::Type");
}

// All formats but Dec and printable ASCII pad to a fixed width, which keeps columns aligned. The
// value 10 reads "00001010", "012", "10", "0a" and, as ASCII, "\x0a".
QString QRamTableModel::byteText(uint8_t value, Type format)
{
    switch (format) {
    case Bin:
        return QStringLiteral("%1").arg(value, 8, 2, QLatin1Char('0'));
    case Oct:
        return QStringLiteral("%1").arg(value, 3, 8, QLatin1Char('0'));
    case Dec:
        return QString::number(value);
    case Hex:
        return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
    case ASCII:
        if (value >= 0x20 && value <= 0x7E)
            return QString(QLatin1Char(char(value)));
        return QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    return QString();
}

void QRamTableModel::resize(int n)
{
    // Old rows go in a removal of their own before new ones come, so views drop their indexes into
    // the old window. With no bytes there is no row range to announce.
    if (!m_bytes.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
        m_bytes.clear();
        endRemoveRows();
    }
    if (n > 0) {
        // Rounds up to whole rows, then subtracts one for the last row's index: 20 bytes give 35 /
        // 16 = 2 rows, so rows 0 to 1 are inserted.
        beginInsertRows(QModelIndex(), 0, (n + BytesPerRow - 1) / BytesPerRow - 1);
        m_bytes = QByteArray(n, '0');
        endInsertRows();
    }
}

void QRamTableModel::write(int offset, const QByteArray &chunk)
{
    // Clip the chunk to the window, in 64-bit arithmetic so no offset can wrap.
    const qint64 begin = qMax<qint64>(offset, 0);
    const qint64 end = qMin<qint64>(qint64(offset) + chunk.size(), m_bytes.size());
    if (begin >= end)
        return;
    const int first = int(begin);
    const int count = int(end - begin);
    // Skips the bytes clipped off in front: a 10-byte chunk at offset -4 gives begin 0 and end 6,
    // so copying starts at its byte 4.
    const char *source = chunk.constData() + (begin - offset);
    // Rereading unchanged RAM ends here and causes no redraw.
    if (memcmp(m_bytes.constData() + first, source, size_t(count)) == 0)
        return;
    memcpy(m_bytes.data() + first, source, size_t(count));
    const int last = first + count - 1;
    emit dataChanged(index(first / BytesPerRow, first % BytesPerRow),
                     index(last / BytesPerRow, last % BytesPerRow), {Qt::DisplayRole});
}

void QRamTableModel::update(int idx, uint8_t value)
{
    if (idx < 0 || idx >= m_bytes.size())
        return;
    m_bytes[idx] = char(value);
    const QModelIndex cell = index(idx / BytesPerRow, idx % BytesPerRow);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void QRamTableModel::setFormat(Type fmt)
{
    if (fmt == m_format)
        return;
    m_format = fmt;
    // An empty table has no valid corner cells to signal, yet formatChanged below still goes out
    // so that an attached selector follows.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, BytesPerRow - 1), {Qt::DisplayRole});
    emit formatChanged(fmt);
}

void QRamTableModel::attachConfig(QRamViewConfig *config)
{
    connect(this, &QRamTableModel::formatChanged, config, &QRamViewConfig::select);
    connect(config, &QRamViewConfig::selected, this, &QRamTableModel::setFormat);
}

int QRamTableModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children; answering otherwise would make the table look like a tree.
    if (parent.isValid())
        return 0;
    return (m_bytes.size() + BytesPerRow - 1) / BytesPerRow;
}

int QRamTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : BytesPerRow;
}

QVariant QRamTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const qint64 offset = qint64(index.row()) * BytesPerRow + index.column();
    // The last row may be only partly filled: with 20 bytes, row 1 has data in columns 0 to 3 and
    // the rest stay blank.
    if (index.column() >= BytesPerRow || offset >= m_bytes.size())
        return QVariant();
    return byteText(uint8_t(m_bytes.at(int(offset))), m_format);
}

QVariant QRamTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return QVariant();
    // Headers are hexadecimal in every format, so row and column add up to the offset: row "0020"
    // and column "a" mean byte 0x2a.
    if (orientation == Qt::Horizontal)
        return QString::number(section, 16);
    return QStringLiteral("%1").arg(qint64(section) * BytesPerRow, 4, 16, QLatin1Char('0'));
}
