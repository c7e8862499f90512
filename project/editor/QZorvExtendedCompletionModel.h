/*
 * Declares a read-only, one-column tree model in which nodes own their children and indexes point
 * straight at nodes. After construction the tree changes through setBsp(), which announces the row
 * changes to attached views.
 */
#pragma once

#include <QAbstractItemModel>
#include <QVector>

namespace zorv {
class Bsp;
}

// A tree of completion entries: the fixed words, then a package's defines and
// its peripherals, each holding its registers.
class QZorvExtendedCompletionModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    class Node
    {
    public:
        explicit Node(const QString &name = QString()) : name(name) {}
        ~Node() { qDeleteAll(children); }
        // A copy would hold the same child pointers, and both destructors would delete them.
        Node(const Node &) = delete;
        Node &operator=(const Node &) = delete;

        // A row out of range gives null.
        Node *child(int row) const { return children.value(row, nullptr); }
        int childCount() const { return children.size(); }
        // Searches the siblings linearly; the root, having no parent, reports 0.
        int row() const { return parent ? parent->children.indexOf(const_cast<Node *>(this)) : 0; }
        // Takes ownership of node, which must not already belong to another parent.
        void appendChild(Node *node)
        {
            node->parent = this;
            children.append(node);
        }

        QString name;
        QVector<Node *> children;
        Node *parent = nullptr;
    };

    explicit QZorvExtendedCompletionModel(QObject *parent = nullptr);
    ~QZorvExtendedCompletionModel() override;

    // Null leaves just the fixed words. The pointer is not kept after the call.
    void setBsp(const zorv::Bsp *bsp);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    Node *nodeFor(const QModelIndex &index) const;

    Node *root;
};
