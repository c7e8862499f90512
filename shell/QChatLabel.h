#pragma once

// One message bubble of the chat page: the text, who sent it, when, and for
// own messages whether the peer has confirmed delivery.

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QTimer>
#include <QWidget>

class QLabel;

class QChatLabel : public QWidget
{
    Q_OBJECT

public:
    enum State { Incoming = 0, Delivered = 1, Pending = 2, NotDelivered = 3 };

    explicit QChatLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // sentBytes: the payload an own message went out with; its checksum is
    // what the peer's receipt carries. Empty: the text in UTF-8.
    void setMessage(quint16 address, quint8 port, const QString &text, bool outgoing,
                    const QByteArray &sentBytes = QByteArray());
    bool matchReceipt(quint16 address, quint16 checksum);
    QString htmlText() const;
    void updateSize();

    quint16 address() const { return m_address; }
    QDateTime time() const { return m_time; }
    int state() const { return m_state; }
    QString text() const { return m_text; }
    QString labelText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void delivery_timeout();

private:
    QLabel *label = nullptr;
    QTimer timer;
    QFont font;
    QString m_text;
    QByteArray m_sentBytes;
    quint16 m_address = 0xFFFF;
    QDateTime m_time;
    int m_state = Incoming;
};
