/*
 * Declares the list model behind the defines editor: setDefines() and appendDefine() put text in,
 * the view edits it through setData() and removeRows(), and texts() hands out the result.
 */
#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The project-wide defines as plain text lines ("NAME=VALUE" or "NAME"),
// one row each.
class ZorvProjectDefinesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ZorvProjectDefinesModel(QObject *parent = nullptr);
    ~ZorvProjectDefinesModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setDefines(const QStringList &list);
    QModelIndex appendDefine(const QString &text);
    // Returns a copy, so a caller's changes to it do not reach the rows.
    QStringList texts() const { return defines; }

private:
    // Entry i is row i; change it only between the matching begin and end calls, or views lose
    // track of the rows.
    QStringList defines;
};
