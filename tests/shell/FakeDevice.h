#pragma once

// A scripted device on a loopback TCP port: it decodes the window's SLIP
// frames and answers each control request with what the script says, or
// stays silent, or drops the connection. The default script answers like a
// small configurable device that runs scripts (and writes script chunks,
// and is stopped in the debugger with 256 bytes of RAM).

#include "SlipBuffer.h"
#include "VyDeviceProtocol.h"
#include "VyHalPacket.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <optional>

class FakeDevice : public QObject
{
    Q_OBJECT

public:
    // The reply data for a request, or nothing for silence.
    using Script = std::function<std::optional<QByteArray>(quint8 command, quint16 argument, const QByteArray &data)>;

    explicit FakeDevice(QObject *parent = nullptr) : QObject(parent)
    {
        m_slip.setCrc8(true);
        connect(&m_server, &QTcpServer::newConnection, this, &FakeDevice::accept);
        connect(&m_slip, &SlipBuffer::pktReady, this, &FakeDevice::request);
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    QString device() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    // Answers from `address`; the echoed argument may be replaced.
    quint16 address = 0x0042;
    Script script = defaultScript();
    std::function<quint16(quint8 command, quint16 argument)> echoedArgument;
    // How many times a request's reply is sent (a line that duplicates frames).
    std::function<int(quint8 command, quint16 argument)> copies;
    // The data of another reply to the same request, sent right after the
    // first (a device that contradicts or repeats itself); nothing: none.
    std::function<std::optional<QByteArray>(quint8 command, quint16 argument)> secondReply;
    QList<QByteArray> requests; // payloads received
    // The line is dropped right after the reply to the request it selects.
    std::function<bool(quint8 command, quint16 argument)> dropAfterReplyTo;

    static constexpr quint32 RamSize = 256;

    static Script defaultScript(quint32 scriptSize = 0, quint32 vmFlags = 0)
    {
        return [scriptSize, vmFlags](quint8 command, quint16 argument,
                                     const QByteArray &) -> std::optional<QByteArray> {
            using namespace VyDevice;
            switch (command) {
            case CmdInfo:
                switch (argument) {
                case InfoAddress: return QByteArray::fromHex("4200");
                case InfoConfigSize: return u32Bytes(8);
                case InfoConfigMaximum: return u32Bytes(0x20000);
                case InfoCapabilities: return u32Bytes(0x704);
                case InfoFirmware: return QByteArray("Fake PLC");
                case InfoConfigVersion: return u32Bytes(0x0492);
                case InfoUuid: return QByteArray("FAKE");
                case InfoBattery: return QByteArray(1, char(80));
                default: return QByteArray();
                }
            case CmdAuxData: return QByteArray();
            case CmdConfigRead: return QByteArray::fromHex("9204420000000000");
            case CmdScriptInfo: return u32Bytes(argument == 1 ? scriptSize : vmFlags);
            case CmdVmState:
                return argument == 2 ? u32Bytes(0)
                                     : u32Bytes(vmFlags) + u32Bytes(64) + u32Bytes(RamSize) + u32Bytes(7);
            case CmdRegisters: return QByteArray(7 * 4, '\0');
            case CmdRam: return QByteArray(qBound(0, int(RamSize) - int(argument), 55), '\x5a');
            case CmdScriptChunk: return u32Bytes(0);
            case CmdClock: return u32Bytes(0);
            default: return QByteArray();
            }
        };
    }

    void drop()
    {
        if (m_client)
            m_client->disconnectFromHost();
    }

    // Sends a packet nobody asked for, from `sourcePort` to the host.
    void push(quint8 sourcePort, const QByteArray &payload, quint16 source = 0)
    {
        if (!m_client)
            return;
        VyHalPacket packet;
        packet.setFrameControl(0);
        packet.setDstPort(VyDevice::HostPort);
        packet.setSrcPort(sourcePort);
        packet.setSource(source ? source : address);
        packet.setDestination(address);
        packet.setPayload(payload, VyHalKey{});
        m_client->write(m_slip.encode(packet.serialize()));
    }
    void flush()
    {
        if (m_client)
            m_client->flush();
    }
    int count(quint8 command, int argument = -1) const
    {
        int n = 0;
        for (const QByteArray &request : requests)
            n += quint8(request.at(0)) == command &&
                         (argument < 0 || VyDevice::readU16(request.constData() + 1) == quint16(argument))
                     ? 1
                     : 0;
        return n;
    }

private slots:
    void accept()
    {
        QTcpSocket *socket = m_server.nextPendingConnection();
        if (m_client) {
            socket->deleteLater();
            return;
        }
        m_client = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this]() { m_slip.decode(m_client->readAll()); });
    }
    void request(const QByteArray &frame)
    {
        VyHalPacket packet;
        if (!packet.parse(frame.constData(), frame.size()) || packet.dstPort() != VyDevice::ControlPort)
            return;
        const QByteArray payload = packet.payload();
        if (payload.size() < 3)
            return;
        requests << payload;
        const quint8 command = quint8(payload.at(0));
        const quint16 argument = VyDevice::readU16(payload.constData() + 1);
        const std::optional<QByteArray> data = script(command, argument, payload.mid(3));
        if (!data || !m_client)
            return;
        VyHalPacket reply;
        reply.setFrameControl(0);
        reply.setDstPort(VyDevice::HostPort);
        reply.setSrcPort(VyDevice::ControlPort);
        reply.setSource(address);
        reply.setDestination(address);
        const quint16 echoed = echoedArgument ? echoedArgument(command, argument) : argument;
        reply.setPayload(VyDevice::makeCommandPayload(command, echoed, *data), VyHalKey{});
        const QByteArray encoded = m_slip.encode(reply.serialize());
        for (int i = copies ? copies(command, argument) : 1; i > 0; --i)
            m_client->write(encoded);
        if (const std::optional<QByteArray> second = secondReply ? secondReply(command, argument) : std::nullopt) {
            reply.setPayload(VyDevice::makeCommandPayload(command, echoed, *second), VyHalKey{});
            m_client->write(m_slip.encode(reply.serialize()));
        }
        m_client->flush();
        if (dropAfterReplyTo && dropAfterReplyTo(command, argument))
            m_client->disconnectFromHost();
    }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    SlipBuffer m_slip;
};
