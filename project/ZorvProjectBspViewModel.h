#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

#include <string>
#include <vector>

namespace zorv {
class Bsp;
}

// Every register of a board support package as one flat table, sorted by
// peripheral and register name: peripheral, register, address and the five
// access rights.
class ZorvProjectBspViewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Row
    {
        const std::string *peripheral;
        QString register_;
        quint32 offset;
        quint32 access;
    };

    explicit ZorvProjectBspViewModel(QObject *parent = nullptr);

    void setBsp(const zorv::Bsp *bsp);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString registerPath(const QModelIndex &index) const;
    quint32 registerAccess(const QModelIndex &index) const;

private:
    QVector<Row> rows;
    std::vector<std::string> names;
};
