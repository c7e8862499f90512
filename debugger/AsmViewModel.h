#pragma once

#include "tvar.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QJsonArray>
#include <QStringList>
#include <QVector>


// The disassembly listing: one row per instruction (address, mnemonic with
// opcode, arguments), the row at the program counter painted in the warning colour.
class AsmViewModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(tvar eip READ eip WRITE setEip)

public:
    struct Row
    {
        tvar eip = 0;
        int opcode = 0;
        QString opname;
        QStringList args;
    };

    explicit AsmViewModel(QObject *parent = nullptr);
    ~AsmViewModel() override;

    tvar eip() const { return m_eip; }
    // Row of an address of the current listing, or -1.
    int rowOf(tvar address) const { return m_rowIndex.value(address, -1); }
    const Row &row(int index) const { return m_rows.at(index); }

    // Replaces the listing by the instruction objects of a disassembly document.
    // At most maxRows rows are loaded; returns the number of elements left out.
    int load(const QJsonArray &text, int maxRows = MaxRows);
    void clear();
    // Moves the marker to the row of eip and asks the view to scroll to it.
    void setEip(tvar eip);

    // The largest code section holds 64 KiB, and an instruction takes at least one byte.
    static constexpr int MaxRows = 0x10000;

    static Row rowFromJson(const QJsonValue &element);

signals:
    void rowSelected(int row);

public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void signalRow(int row);

    tvar m_eip = 0;
    QHash<tvar, int> m_rowIndex;
    QVector<Row> m_rows;
};
