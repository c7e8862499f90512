#pragma once

#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QSerialPort>
#include <QString>
#include <QVariantHash>

class QCommandLineParser;

// One addressed message on the RS485 line: the sender's address on receipt,
// the destination when sending (255 reaches every device).
struct UARTMessage
{
    quint8 address = 255;
    QByteArray payload;
};
Q_DECLARE_METATYPE(UARTMessage)

// Carries addressed messages over a serial port to the devices of an RS485
// line. A frame is 0x7E, the payload length, the address, the payload and an
// 8-bit sum of everything before it; there is no byte stuffing, the length
// byte decides where a frame ends. Received frames are queued; waits are
// local event loops on the thread that owns the communicator.
class UARTCommunicator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int baud READ baud WRITE setBaud)
    Q_PROPERTY(uint8_t target READ target WRITE setTarget)
    Q_PROPERTY(QString portName READ portName)

public:
    static constexpr char StartByte = 0x7E;
    static constexpr int MaxPayload = 255;
    static constexpr int DefaultWaitMs = 30000;

    explicit UARTCommunicator(QObject *parent = nullptr);
    ~UARTCommunicator() override;

    int baud() const { return m_baud; }
    void setBaud(int baud);
    quint8 target() const { return m_target; }
    void setTarget(quint8 target) { m_target = target; }
    QString portName() const;

    // The frame for one message; empty when the payload does not fit.
    static QByteArray frame(quint8 address, const QByteArray &payload);

    // Command-line options that preset the "RS485" line settings.
    static void addOptions(QCommandLineParser *parser);
    static bool optionsSet(const QCommandLineParser *parser);
    static bool applyOptions(const QCommandLineParser *parser, QString *error);

signals:
    void readyRead();
    void disconnected();

public slots:
    bool sendto(uint8_t addr, QByteArray msg);
    bool sendto(UARTMessage msg);
    bool send(QByteArray msg);
    void readAll();

public:
    Q_INVOKABLE bool isOpen() const;
    Q_INVOKABLE bool open(QString port, QVariantHash cfg);
    Q_INVOKABLE bool open(QString port);
    Q_INVOKABLE void close();
    Q_INVOKABLE void drop();
    Q_INVOKABLE void clear();
    Q_INVOKABLE bool pending() const;
    Q_INVOKABLE int queue() const;
    Q_INVOKABLE UARTMessage get();
    // Waits in a local event loop, at most ms + 500 ms (below 0 without end,
    // at 0 not at all), for a message; true when one is queued, also one that
    // came in as the time ran out.
    Q_INVOKABLE bool waitMessageReady(int ms);
    Q_INVOKABLE bool waitMessageReady();

private slots:
    void hnd_readyRead();
    void hnd_error(QSerialPort::SerialPortError error);

private:
    void takeArrived();
    void parseBuffer();

    QSerialPort *m_port;
    QByteArray m_buffer;
    QQueue<UARTMessage> m_queue;
    int m_baud = 115200;
    quint8 m_target = 0;
};

// The standard line speed of a list index (0..16); 115200 for any other.
quint32 uartBaudRate(int index);
