/*
 * Presents completion words as a Qt item tree whose hidden root node owns the entries. The
 * constructor fills in the fixed words, and setBsp() later swaps only the rows behind them. A
 * valid index carries its node as internal pointer, so navigation and data() reach the entry
 * through nodeFor() without a lookup, and such an index is usable only while its node lives.
 */
#include "QZorvExtendedCompletionModel.h"

#include "Bsp.h"
#include "QZorvExtendedCompleter.h"

QZorvExtendedCompletionModel::QZorvExtendedCompletionModel(QObject *parent)
    : QAbstractItemModel(parent)
    , root(new Node)
{
    for (const QString &word : completionWords())
        root->appendChild(new Node(word));
}

QZorvExtendedCompletionModel::~QZorvExtendedCompletionModel()
{
    delete root;
}

void QZorvExtendedCompletionModel::setBsp(const zorv::Bsp *bsp)
{
    // The leading rows come from the constructor and must stay: with 40 fixed words and 45 rows,
    // rows 40 to 44 are removed.
    const int fixed = completionWords().size();
    const int count = root->childCount();
    if (count > fixed) {
        beginRemoveRows(QModelIndex(), fixed, count - 1);
        // Counting down keeps the remaining row numbers valid; deleting a peripheral's node
        // deletes its registers too.
        for (int row = count - 1; row >= fixed; --row)
            delete root->children.takeAt(row);
        endRemoveRows();
    }
    if (!bsp)
        return;

    const std::vector<std::string> defines = bsp->defineNames();
    if (!defines.empty()) {
        const int first = root->childCount();
        // The last row is inclusive, so an empty list would give a range that ends before it
        // starts; hence the check above.
        beginInsertRows(QModelIndex(), first, first + int(defines.size()) - 1);
        for (const std::string &define : defines)
            root->appendChild(new Node(QString::fromStdString(define)));
        endInsertRows();
    }
    const std::vector<std::string> peripherals = bsp->peripheralNames();
    if (!peripherals.empty()) {
        const int first = root->childCount();
        beginInsertRows(QModelIndex(), first, first + int(peripherals.size()) - 1);
        for (const std::string &peripheral : peripherals) {
            auto *node = new Node(QString::fromStdString(peripheral));
            // The registers are attached before the peripheral joins the root, so one row
            // insertion covers the complete subtree.
            for (const std::string &reg : bsp->registerNames(peripheral))
                node->appendChild(new Node(QString::fromStdString(reg)));
            root->appendChild(node);
        }
        endInsertRows();
    }
}

QZorvExtendedCompletionModel::Node *QZorvExtendedCompletionModel::nodeFor(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : root;
}

QModelIndex QZorvExtendedCompletionModel::index(int row, int column, const QModelIndex &parent) const
{
    // Checks row and column against rowCount() and columnCount(), so both must agree with the
    // tree.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    Node *child = nodeFor(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex QZorvExtendedCompletionModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    Node *parentNode = nodeFor(index)->parent;
    // Top-level entries must report an invalid parent, because the root has no index of its own.
    if (!parentNode || parentNode == root)
        return QModelIndex();
    return createIndex(parentNode->row(), 0, parentNode);
}

int QZorvExtendedCompletionModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return nodeFor(parent)->childCount();
}

int QZorvExtendedCompletionModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant QZorvExtendedCompletionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 0 || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return nodeFor(index)->name;
}

QVariant QZorvExtendedCompletionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return root->name;
    return QVariant();
}

Qt::ItemFlags QZorvExtendedCompletionModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index);
}
