/*
 * Keeps a list of strings and presents it to a view as a flat, editable list, where the row number
 * is the position in the list. Each change is announced through the begin/end calls or
 * dataChanged(), so attached views follow without a reset.
 */
#include "ZorvProjectDefinesModel.h"

#include "QMaterialIcon.h"

ZorvProjectDefinesModel::ZorvProjectDefinesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

ZorvProjectDefinesModel::~ZorvProjectDefinesModel() = default;

int ZorvProjectDefinesModel::rowCount(const QModelIndex &parent) const
{
    // Entries have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : defines.size();
}

QVariant ZorvProjectDefinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= defines.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return defines.at(index.row());
    case Qt::DecorationRole:
        return QMaterialIcon::instance()->icon(QStringLiteral("label"));
    default:
        return QVariant();
    }
}

bool ZorvProjectDefinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return false;
    if (!index.isValid() || index.row() >= defines.size())
        return false;
    const QString text = value.toString();
    // Clearing a row in the view does not remove it: empty text is refused and the old text stays.
    if (text.isEmpty() || text == defines.at(index.row()))
        return false;
    defines[index.row()] = text;
    emit dataChanged(index, index, {role});
    return true;
}

QVariant ZorvProjectDefinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Project-wide Defines");
    return QVariant();
}

bool ZorvProjectDefinesModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // A range that starts outside the list counts as nothing to do and still reports success.
    if (row < 0 || count <= 0 || row >= defines.size())
        return true;
    // The last row is inclusive and cut to the list: with 5 defines, row 3 and count 4 give min(7,
    // 5) - 1 = 4, so rows 3 and 4 go. The loop below stops at the same point.
    beginRemoveRows(parent, row, qMin(row + count, defines.size()) - 1);
    for (int i = 0; i < count && row < defines.size(); ++i)
        defines.removeAt(row);
    endRemoveRows();
    return true;
}

Qt::ItemFlags ZorvProjectDefinesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

void ZorvProjectDefinesModel::setDefines(const QStringList &list)
{
    // Old rows go and new ones come as two separate changes. Both are skipped for an empty list,
    // whose range would be 0 to -1.
    if (!defines.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, defines.size() - 1);
        defines.clear();
        endRemoveRows();
    }
    if (!list.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, list.size() - 1);
        defines = list;
        endInsertRows();
    }
}

QModelIndex ZorvProjectDefinesModel::appendDefine(const QString &text)
{
    // The size before the append is the new row's number.
    const int row = defines.size();
    beginInsertRows(QModelIndex(), row, row);
    defines.append(text);
    endInsertRows();
    return index(row, 0);
}
