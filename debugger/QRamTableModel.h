#pragma once

#include <QAbstractTableModel>
#include <QByteArray>

#include <cstdint>

class QRamViewConfig;

// The VM's RAM window as a table of 16 bytes per row, shown in one number base
// (or as characters) chosen by a QRamViewConfig.
class QRamTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(Type format READ format WRITE setFormat NOTIFY formatChanged)

public:
    enum Type { Bin = 0, Oct = 1, Dec = 2, Hex = 3, ASCII = 4 };
    Q_ENUM(Type)

    static constexpr int BytesPerRow = 16;

    explicit QRamTableModel(QObject *parent = nullptr);

    Type format() const { return m_format; }
    const QByteArray &bytes() const { return m_bytes; }
    int size() const { return m_bytes.size(); }

    // Drops the bytes and holds n bytes of '0' (0x30) until RAM reads fill them.
    void resize(int n);
    // Copies the part of chunk that falls inside the window; signals only changed cells.
    void write(int offset, const QByteArray &chunk);
    // Binds a selector both ways: its clicks set the format, format changes check its button.
    void attachConfig(QRamViewConfig *config);

    // The text of one byte in a format, as the cells show it.
    static QString byteText(uint8_t value, Type format);

signals:
    void formatChanged(QRamTableModel::Type fmt);

public slots:
    void setFormat(QRamTableModel::Type fmt);
    void update(int idx, uint8_t value);

public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QByteArray m_bytes;
    Type m_format = Dec;
};
