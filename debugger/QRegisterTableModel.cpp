/*
 * Holds name and value pairs in row order and presents them as two columns. setNames() and
 * setFromMap() replace the rows, while setValues() and update() keep the names and change only
 * column 1. The format affects only how that column is turned into text, so value() returns the
 * same number in every base.
 */
#include "QRegisterTableModel.h"

#include "QRegisterViewConfig.h"

QRegisterTableModel::QRegisterTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Queued connections and signal spies pass the format by its type name.
    qRegisterMetaType<QRegisterTableModel::Type>("QRegisterTableModel::Type");
}

// Octal carries a leading 0 as in C, so 8 reads "010"; zero is handled apart so that it does not
// read "00". Hex is padded to the full 32 bits: 255 reads "000000ff".
QString QRegisterTableModel::valueText(tvar value, Type format)
{
    switch (format) {
    case Oct:
        return value == 0 ? QStringLiteral("0") : QStringLiteral("0%1").arg(value, 0, 8);
    case Dec:
        return QString::number(value);
    case Hex:
        return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
    }
    return QString();
}

QString QRegisterTableModel::name(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).first : QString();
}

// A row out of range reads as 0, which a caller cannot tell from a stored 0; name() returns an
// empty string there.
tvar QRegisterTableModel::value(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).second : 0;
}

void QRegisterTableModel::removeAllRows()
{
    // An empty table must return early, since the last row would be -1, an invalid range for
    // beginRemoveRows().
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
    m_rows.clear();
    endRemoveRows();
}

void QRegisterTableModel::setNames(const QStringList &names, const QVector<tvar> &values)
{
    removeAllRows();
    if (names.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, names.size() - 1);
    m_rows.reserve(names.size());
    // Names decide the row count: three names with the single value 5 give 5, 0, 0, and surplus
    // values are ignored.
    for (int i = 0; i < names.size(); ++i)
        m_rows.append(qMakePair(names.at(i), i < values.size() ? values.at(i) : tvar(0)));
    endInsertRows();
}

void QRegisterTableModel::setFromMap(const QVariantMap &map)
{
    removeAllRows();
    if (map.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, map.size() - 1);
    // Keys come in string order, so "r10" stands before "r2". The cast keeps the low 32 bits,
    // turning -1 into 4294967295, and a value that does not convert to a number gives 0.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        m_rows.append(qMakePair(it.key(), tvar(it.value().toLongLong())));
    endInsertRows();
}

bool QRegisterTableModel::setValues(const QVector<tvar> &values)
{
    // Checked before anything is written, so a caller that gets false still has the old rows and
    // can rebuild them with setNames().
    if (values.size() != m_rows.size())
        return false;
    for (int i = 0; i < values.size(); ++i)
        m_rows[i].second = values.at(i);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 1), index(m_rows.size() - 1, 1), {Qt::DisplayRole});
    return true;
}

void QRegisterTableModel::update(int idx, tvar value)
{
    if (idx < 0 || idx >= m_rows.size())
        return;
    m_rows[idx].second = value;
    const QModelIndex cell = index(idx, 1);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void QRegisterTableModel::setFormat(Type fmt)
{
    // Setting the current format again signals nothing, so views and an attached selector are left
    // alone.
    if (fmt == m_format)
        return;
    m_format = fmt;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 1), index(m_rows.size() - 1, 1), {Qt::DisplayRole});
    emit formatChanged(fmt);
}

// Ties model and selector in both directions. Only changes made after this call travel, as
// connecting sends nothing itself.
void QRegisterTableModel::attachConfig(QRegisterViewConfig *config)
{
    connect(this, &QRegisterTableModel::formatChanged, config, &QRegisterViewConfig::select);
    connect(config, &QRegisterViewConfig::selected, this, &QRegisterTableModel::setFormat);
}

int QRegisterTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int QRegisterTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant QRegisterTableModel::data(const QModelIndex &index, int role) const
{
    // Rows are checked here because m_rows.at() requires a valid position; unknown columns fall to
    // the default case below.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const auto &row = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return row.first;
    case 1:
        return valueText(row.second, m_format);
    default:
        return QVariant();
    }
}

QVariant QRegisterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row headers are plain decimal indexes from 0, the same numbers update() and value() take.
    if (orientation == Qt::Vertical)
        return QString::number(section);
    switch (section) {
    case 0:
        return tr("Name");
    case 1:
        return tr("Value");
    default:
        return QVariant();
    }
}
