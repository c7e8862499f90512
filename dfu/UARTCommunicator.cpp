/*
 * Sends and receives addressed frames over one QSerialPort. Outgoing payloads pass through frame()
 * and are written by sendto(); incoming bytes collect in m_buffer until parseBuffer() takes whole
 * frames out, queues them and emits readyRead() for each. Callers open the port, send, then use
 * waitMessageReady() and get() to collect a reply. The buffer of raw bytes and the queue of
 * finished messages are emptied separately, so closing the port leaves queued messages readable.
 * The command-line helpers write into the same settings group that open() falls back on.
 */
#include "UARTCommunicator.h"

#include "SerialPortSettings.h"
#include "UARTFrameParser.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <poll.h>

namespace {

const QString SettingsGroup = QStringLiteral("RS485");

} // namespace

UARTCommunicator::UARTCommunicator(QObject *parent)
    : QObject(parent)
    , m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, &UARTCommunicator::hnd_readyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, &UARTCommunicator::hnd_error);
    // The port emits aboutToClose for an intended close as well, so listeners hear disconnected()
    // from close() and when open() replaces an open port, not just after an error.
    connect(m_port, &QSerialPort::aboutToClose, this, &UARTCommunicator::disconnected);
}

UARTCommunicator::~UARTCommunicator()
{
    // Must come before the close below, which would otherwise emit disconnected() from an object
    // already being destroyed.
    disconnect(m_port, nullptr, this, nullptr);
    if (m_port->isOpen())
        m_port->flush();
    m_port->close();
    m_buffer.clear();
    m_queue.clear();
}

// On a closed port the rate is merely remembered; on an open one it takes effect at once for both
// directions.
void UARTCommunicator::setBaud(int baud)
{
    m_baud = baud;
    if (m_port->isOpen())
        m_port->setBaudRate(baud, QSerialPort::AllDirections);
}

QString UARTCommunicator::portName() const
{
    if (!m_port->isOpen())
        return QString();
    // Joins port and target address in decimal, for example "ttyUSB0:16" for target 16.
    return m_port->portName() + QLatin1Char(':') + QString::number(m_target);
}

// Address 5 with payload 01 02 gives 7E 02 05 01 02 88: the last byte is the low 8 bits of the sum
// of the five before it. An empty payload is still a valid frame of four bytes, so an empty result
// can only mean refusal.
QByteArray UARTCommunicator::frame(quint8 address, const QByteArray &payload)
{
    // The length byte cannot say more than 255; a longer payload is refused
    // rather than cut, so no device ever takes a truncated command.
    if (payload.size() > MaxPayload)
        return QByteArray();
    QByteArray bytes;
    bytes.reserve(payload.size() + 4);
    bytes.append(StartByte);
    bytes.append(char(payload.size()));
    bytes.append(char(address));
    bytes.append(payload);
    bytes.append(char(UARTFrameParser::sum(bytes.constData(), bytes.size())));
    return bytes;
}

bool UARTCommunicator::sendto(uint8_t addr, QByteArray msg)
{
    if (!m_port->isOpen())
        return false;
    const QByteArray bytes = frame(addr, msg);
    if (bytes.isEmpty())
        return false;
    if (m_port->write(bytes) != bytes.size())
        return false;
    // True means that bytes were handed on to the system, not that a device has received or
    // answered them.
    return m_port->flush();
}

bool UARTCommunicator::sendto(UARTMessage msg)
{
    return sendto(msg.address, msg.payload);
}

bool UARTCommunicator::send(QByteArray msg)
{
    return sendto(m_target, msg);
}

void UARTCommunicator::readAll()
{
    if (m_port->isOpen())
        hnd_readyRead();
}

bool UARTCommunicator::isOpen() const
{
    return m_port->isOpen();
}

bool UARTCommunicator::open(QString port, QVariantHash cfg)
{
    // Half a frame left from the earlier connection must not be joined to the first bytes of the
    // new one. Queued messages stay; drop() removes those.
    m_buffer.clear();
    if (m_port->isOpen())
        m_port->close();
    // An empty table selects the stored settings of the RS485 group, which is how the overload
    // without a table works.
    if (!cfg.isEmpty())
        return SerialPortSettings::applyHash(port, cfg, SettingsGroup, m_port) && m_port->isOpen();
    QSettings settings;
    return SerialPortSettings::applySettings(port, &settings, SettingsGroup, m_port) && m_port->isOpen();
}

bool UARTCommunicator::open(QString port)
{
    return open(port, QVariantHash());
}

void UARTCommunicator::close()
{
    if (m_port->isOpen())
        m_port->flush();
    m_port->close();
    m_buffer.clear();
}

void UARTCommunicator::drop()
{
    m_queue.clear();
}

// Discards bytes waiting in the port, reading until nothing comes back. Bytes already moved to
// m_buffer and messages in the queue are not touched.
void UARTCommunicator::clear()
{
    if (!m_port->isOpen())
        return;
    while (!m_port->read(4096).isEmpty()) {
    }
}

bool UARTCommunicator::pending() const
{
    return !m_queue.isEmpty();
}

int UARTCommunicator::queue() const
{
    return m_queue.size();
}

UARTMessage UARTCommunicator::get()
{
    // An empty queue yields a default message, with address 255 and no payload, so check pending()
    // first to tell it from a real one.
    if (m_queue.isEmpty())
        return UARTMessage();
    return m_queue.dequeue();
}

bool UARTCommunicator::waitMessageReady(int ms)
{
    if (pending())
        return true;
    if (ms != 0) {
        // Other events keep running during this loop, so slots of the caller can be entered before
        // the wait returns.
        QEventLoop loop;
        connect(this, &UARTCommunicator::readyRead, &loop, &QEventLoop::quit);
        // A line that goes away ends the wait too: nothing more can arrive.
        connect(this, &UARTCommunicator::disconnected, &loop, &QEventLoop::quit);
        QTimer timer;
        // A negative time starts no timer, leaving only a message or a disconnect to end the loop.
        // The default of 30000 waits up to 30500 ms.
        if (ms > 0) {
            timer.setSingleShot(true);
            connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            timer.start(ms + 500);
        }
        loop.exec();
    }
    // A reply that came in as the time ran out is a reply, not a time-out.
    takeArrived();
    // Asks the queue instead of trusting the signal, because another handler of readyRead() may
    // already have taken the message.
    return pending();
}

bool UARTCommunicator::waitMessageReady()
{
    return waitMessageReady(DefaultWaitMs);
}

void UARTCommunicator::hnd_readyRead()
{
    for (;;) {
        const QByteArray chunk = m_port->readAll();
        if (chunk.isEmpty())
            break;
        m_buffer.append(chunk);
    }
    parseBuffer();
}

void UARTCommunicator::takeArrived()
{
    if (!m_port->isOpen())
        return;
    // Bytes can be in without a readyRead() having told: still with the
    // system when the loop ended before it looked again, or in the port's
    // buffer while the port's own readyRead() is being handled (it does not
    // announce data recursively). waitForReadyRead() is asked only when the
    // system has bytes: on an empty line it reports a TimeoutError, which
    // closes the port (hnd_error).
    pollfd line{int(m_port->handle()), POLLIN, 0};
    // The zero timeout makes poll() return at once, so this check never delays the caller.
    if (::poll(&line, 1, 0) > 0 && (line.revents & POLLIN))
        m_port->waitForReadyRead(0);
    hnd_readyRead();
}

void UARTCommunicator::parseBuffer()
{
    // One frame at a time: a handler of readyRead() may read or drop before
    // the next frame is taken.
    UARTMessage message;
    while (UARTFrameParser::takeFrame(m_buffer, &message)) {
        m_queue.enqueue(message);
        emit readyRead();
    }
}

void UARTCommunicator::hnd_error(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::WriteError:
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
    case QSerialPort::TimeoutError:
    case QSerialPort::NotOpenError:
        // Closing a port that is not open raises NotOpenError, which arrives here again; this test
        // stops it from having any effect.
        if (m_port->isOpen()) {
            m_port->close();
            emit disconnected();
        }
        break;
    default:
        break;
    }
}

void UARTCommunicator::addOptions(QCommandLineParser *parser)
{
    parser->addOption(QCommandLineOption({"b", "baud"}, "Baud <rate> (default: 115200).", "baud", "115200"));
    parser->addOption(QCommandLineOption({"p", "parity"}, "Parity (none,odd,even; default: none)", "parity", "none"));
    parser->addOption(QCommandLineOption({"s", "stop"}, "Stop bits (1,1.5,2; default: 1)", "stops", "1"));
    parser->addOption(QCommandLineOption({"a", "address"}, "Pre-select the device addrss (default: ask).", "address"));
}

// isSet() ignores the default values declared in addOptions(), so this is true only if the user
// gave at least one of the options.
bool UARTCommunicator::optionsSet(const QCommandLineParser *parser)
{
    return parser->isSet("baud") || parser->isSet("address") || parser->isSet("stop") || parser->isSet("parity");
}

// Writes only the options that were given, leaving other stored values alone. Each is saved as
// soon as it is accepted, so an address stays stored even if a later baud rate is refused.
bool UARTCommunicator::applyOptions(const QCommandLineParser *parser, QString *error)
{
    QSettings settings;
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (parser->isSet("address")) {
        const QString value = parser->value("address");
        bool ok = false;
        uint address = 0;
        // Only a 0x prefix selects hexadecimal: "0x1F" and "31" both give 31, while "010" is ten.
        // 255 is accepted, 256 is refused.
        if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            address = value.mid(2).toUInt(&ok, 16);
        else
            address = value.toUInt(&ok, 10);
        if (!ok || address > 255)
            return fail(tr("Invalid address %1").arg(value));
        settings.setValue(SettingsGroup + "/Address", int(address));
    }
    if (parser->isSet("parity")) {
        const QString value = parser->value("parity").toLower();
        int parity = -1;
        if (value == QLatin1String("none"))
            parity = QSerialPort::NoParity;
        else if (value == QLatin1String("odd"))
            parity = QSerialPort::OddParity;
        else if (value == QLatin1String("event"))
            parity = QSerialPort::EvenParity;
        if (parity < 0)
            return fail(tr("Invalid parity value %1").arg(parser->value("parity")));
        settings.setValue(SettingsGroup + "/Parity", parity);
    }
    if (parser->isSet("baud")) {
        const QString value = parser->value("baud");
        bool ok = false;
        const uint baud = value.toUInt(&ok, 10);
        if (!ok)
            return fail(tr("Invalid baudrate %1").arg(value));
        settings.setValue(SettingsGroup + "/Baud", baud);
    }
    if (parser->isSet("stop")) {
        const QString value = parser->value("stop");
        int stops = 1;
        if (value == QLatin1String("1"))
            stops = QSerialPort::OneStop;
        else if (value == QLatin1String("1.5"))
            stops = QSerialPort::OneAndHalfStop;
        else if (value == QLatin1String("2"))
            stops = QSerialPort::TwoStop;
        else if (error)
            *error = tr("Invalid stop bits value %1").arg(value);
        settings.setValue(SettingsGroup + "/StopBits", stops);
    }
    return true;
}

quint32 uartBaudRate(int index)
{
    static const quint32 rates[] = {300,   600,   1200,   2400,   4800,   9600,   14400,  19200, 38400,
                                    57600, 74880, 115200, 128000, 230400, 256000, 460800, 921600};
    // The unsigned cast lets one comparison cover negative indexes too: -1 becomes 65535 and gets
    // the fallback, while index 11 finds 115200 in the table.
    const quint16 i = quint16(index);
    if (i < sizeof(rates) / sizeof(rates[0]))
        return rates[i];
    return 115200;
}
