/*
 * Copies a board support package into table rows once, in setBsp(), and answers the view's queries
 * from that copy without asking the package again. Each row points at its peripheral's name inside
 * the names vector, so names must stay untouched while rows are in use. Attached views learn of a
 * change of package through a removal and an insertion of rows.
 */
#include "ZorvProjectBspViewModel.h"

#include "Bsp.h"
#include "QMaterialIcon.h"

#include <algorithm>

ZorvProjectBspViewModel::ZorvProjectBspViewModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ZorvProjectBspViewModel::setBsp(const zorv::Bsp *bsp)
{
    if (!rows.isEmpty()) {
        // The last index is inclusive, so an empty table would announce the range 0 to -1; the
        // guard prevents that. The rows go before names is cleared, because they point into it.
        beginRemoveRows(QModelIndex(), 0, rows.size() - 1);
        rows.clear();
        endRemoveRows();
    }
    names.clear();
    if (!bsp)
        return;
    names = bsp->peripheralNames();
    // Sorting moves the strings, so it has to be finished before the loop below takes their
    // addresses.
    std::sort(names.begin(), names.end());
    QVector<Row> added;
    added.reserve(int(names.size()) * 3);
    for (const std::string &peripheral : names) {
        std::vector<std::string> registers = bsp->registerNames(peripheral);
        std::sort(registers.begin(), registers.end());
        for (const std::string &reg : registers) {
            added.append(Row{&peripheral, QString::fromStdString(reg),
                             quint32(bsp->registerOffset(peripheral, reg, nullptr)),
                             bsp->registerAccess(peripheral, reg, nullptr)});
        }
    }
    if (!added.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, added.size() - 1);
        rows = added;
        endInsertRows();
    }
}

int ZorvProjectBspViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int ZorvProjectBspViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 8;
}

QVariant ZorvProjectBspViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const Row &row = rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return QString::fromStdString(*row.peripheral);
        case 1:
            return row.register_;
        case 2:
            // An offset of 0x40 is shown as 0x00000040.
            return QStringLiteral("0x%1").arg(row.offset, 8, 16, QLatin1Char('0'));
        default:
            return QVariant();
        }
    }
    if (role == Qt::DecorationRole && index.column() >= 3 && index.column() <= 7) {
        // Columns 3 to 7 map to bits 0 to 4: with access 5, Get and Read take the success colour
        // and the other three the error colour.
        const quint32 bit = 1u << (index.column() - 3);
        return QMaterialIcon::instance()->color(row.access & bit ? QMaterialIcon::Success : QMaterialIcon::Error);
    }
    return QVariant();
}

QVariant ZorvProjectBspViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const titles[] = {QT_TR_NOOP("Peripheral"), QT_TR_NOOP("Register"), QT_TR_NOOP("Address"),
                                         QT_TR_NOOP("Get"),        QT_TR_NOOP("Set"),      QT_TR_NOOP("Read"),
                                         QT_TR_NOOP("Write"),      QT_TR_NOOP("Transceive")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 7)
        return QVariant();
    return tr(titles[section]);
}

QString ZorvProjectBspViewModel::registerPath(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QString();
    const Row &row = rows.at(index.row());
    return QString::fromStdString(*row.peripheral) + QLatin1Char('.') + row.register_;
}

// An invalid index yields 0, which reads as no access right at all.
quint32 ZorvProjectBspViewModel::registerAccess(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return 0;
    return rows.at(index.row()).access;
}
