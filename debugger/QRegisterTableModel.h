#pragma once

#include "tvar.h"

#include <QAbstractTableModel>
#include <QPair>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class QRegisterViewConfig;

// Named 32-bit values (registers, stack words, the function table) as a
// two-column table whose value column is shown in one number base chosen by a
// QRegisterViewConfig.
class QRegisterTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(Type format READ format WRITE setFormat NOTIFY formatChanged)

public:
    enum Type { Oct = 0, Dec = 1, Hex = 2 };
    Q_ENUM(Type)

    explicit QRegisterTableModel(QObject *parent = nullptr);

    Type format() const { return m_format; }
    QString name(int row) const;
    tvar value(int row) const;

    // Replaces the rows by names; values[i] where given, else 0.
    void setNames(const QStringList &names, const QVector<tvar> &values = QVector<tvar>());
    // Replaces the rows by the map's entries in key order, each value as unsigned 32-bit.
    void setFromMap(const QVariantMap &map);
    // Replaces every value in order; false (and no change) when the count differs.
    bool setValues(const QVector<tvar> &values);
    void attachConfig(QRegisterViewConfig *config);

    static QString valueText(tvar value, Type format);

signals:
    void formatChanged(QRegisterTableModel::Type fmt);

public slots:
    void setFormat(QRegisterTableModel::Type fmt);
    void update(int idx, tvar value);

public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void removeAllRows();

    Type m_format = Dec;
    QVector<QPair<QString, tvar>> m_rows;
};
