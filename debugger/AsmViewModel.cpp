/*
 * Serves a disassembly listing to Qt views as a flat table of three columns. load turns JSON
 * elements into rows and fills a hash from address to row, which setEip uses to find the rows to
 * repaint and the one to select. The rows and the hash are filled and cleared together, while the
 * marked address lives on across a reload.
 */
#include "AsmViewModel.h"

#include "JsonRead.h"

#include <QBrush>
#include <QJsonObject>
#include <QMaterialIcon.h>

AsmViewModel::AsmViewModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

AsmViewModel::~AsmViewModel() = default;

AsmViewModel::Row AsmViewModel::rowFromJson(const QJsonValue &element)
{
    // An element that is not an object reads as an empty one and still gives a row, so row numbers
    // keep matching array indexes.
    const QJsonObject object = element.toObject();
    Row row;
    row.eip = tvar(JsonRead::int32(object.value(QLatin1String("EIP"))));
    row.opcode = JsonRead::int32(object.value(QLatin1String("opcode")));
    row.opname = object.value(QLatin1String("opname")).toString();
    const QJsonArray args = object.value(QLatin1String("args")).toArray();
    row.args.reserve(args.size());
    for (const QJsonValue &arg : args) {
        if (arg.isString())
            row.args.append(arg.toString());
        else if (arg.isDouble())
            row.args.append(QString::number(arg.toDouble(), 'g', 17));
        else
            row.args.append(QString());
    }
    return row;
}

int AsmViewModel::load(const QJsonArray &text, int maxRows)
{
    clear();
    // A negative maxRows counts as 0. With 5 elements and a limit of 3, n is 3 and the return
    // value is 2.
    const int n = qMin(text.size(), qMax(maxRows, 0));
    if (n > 0) {
        // Qt expects the last row inclusively, hence n - 1 and the test for n > 0.
        beginInsertRows(QModelIndex(), 0, n - 1);
        m_rows.reserve(n);
        m_rowIndex.reserve(n);
        for (int i = 0; i < n; ++i) {
            Row row = rowFromJson(text.at(i));
            // Reads the address before the row is moved away. If an address occurs twice, the hash
            // keeps the later row.
            m_rowIndex.insert(row.eip, i);
            m_rows.append(std::move(row));
        }
        endInsertRows();
    }
    // A reloaded listing marks the old program counter at once when it still has that address.
    return text.size() - n;
}

void AsmViewModel::clear()
{
    // An empty model has no valid range to remove, as the last row would be -1.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
    m_rows.clear();
    m_rowIndex.clear();
    endRemoveRows();
}

void AsmViewModel::signalRow(int row)
{
    // Covers all three columns but names only the background role, since moving the marker changes
    // no text.
    emit dataChanged(index(row, 0), index(row, 2), {Qt::BackgroundRole});
}

void AsmViewModel::setEip(tvar eip)
{
    // Setting the same address again sends no signal, so the view is not asked to scroll.
    if (eip == m_eip)
        return;
    const int oldRow = rowOf(m_eip);
    if (oldRow >= 0)
        signalRow(oldRow);
    m_eip = eip;
    const int newRow = rowOf(m_eip);
    // An address outside the listing is still stored, but no row is marked or selected until a
    // listing contains it.
    if (newRow >= 0) {
        signalRow(newRow);
        emit rowSelected(newRow);
    }
}

int AsmViewModel::rowCount(const QModelIndex &parent) const
{
    // Table rows have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_rows.size();
}

int AsmViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant AsmViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() > 2)
        return QVariant();
    const Row &row = m_rows.at(index.row());
    if (role == Qt::BackgroundRole) {
        if (row.eip == m_eip)
            return QBrush(QMaterialIcon::instance()->color(QMaterialIcon::Warning));
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0:
        // Padded to eight hex digits: address 26 shows as 0x0000001a.
        return QStringLiteral("0x%1").arg(row.eip, 8, 16, QLatin1Char('0'));
    case 1: {
        const QString code = QStringLiteral("0x%1").arg(uint(row.opcode), 2, 16, QLatin1Char('0'));
        if (row.opname.isEmpty())
            return code;
        // Opcode 10 with the name ABC shows as "ABC (0x0a)", and without a name as "0x0a".
        return QStringLiteral("%1 (%2)").arg(row.opname, code);
    }
    default:
        return row.args.join(QStringLiteral(", "));
    }
}

QVariant AsmViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Address");
    case 1:
        return tr("Opcode");
    case 2:
        return tr("Arguments");
    default:
        return QVariant();
    }
}
