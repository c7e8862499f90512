#pragma once

#include "VyHalPacket.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

// The transport between ZorvIDE and one device: opens a device named by a
// string, sends packets, and queues the packets its transport receives.
class VyHalAbstractMessenger : public QObject
{
    Q_OBJECT

public:
    enum Type {
        VY_HAL_HID = 0,
        VY_HAL_UART = 1,
        VY_HAL_TCP = 2,
        VY_HAL_UDP = 3,
        VY_HAL_OTHER = 4,
    };
    Q_ENUM(Type)

    explicit VyHalAbstractMessenger(QObject *parent = nullptr);
    ~VyHalAbstractMessenger() override;

    virtual bool open(const QVariant &device) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    virtual QString device() const = 0;
    virtual int kind() const = 0;
    virtual QString transport() const = 0;
    virtual int error() const = 0;
    virtual QString errorString() const = 0;
    virtual int pollInterval() const = 0;
    virtual void setPollInterval(int ms) = 0;
    // Waits for the next received frame (ms <= 0: no time limit) with this
    // messenger's own signals blocked; true when a packet is queued.
    virtual bool waitForPacket(int ms) = 0;
    virtual int pendingCount() const;
    // The oldest queued packet; a default packet when the queue is empty.
    virtual VyHalPacket takePacket();

    // The most input a messenger reads and hands on in one turn of the event
    // loop; the rest waits for the next turn, so no rate of input keeps the
    // window from answering.
    static constexpr int ReadStep = 16 * 1024;
    // The input, in the transport's own units (bytes of a stream, datagrams,
    // reports): how much this messenger has read and handed on as packets
    // (their dataReady emitted), and how far everything the system has
    // received for it reaches now: the handled input plus what still waits in
    // the socket's, the port's or the system's buffers.
    qint64 inputHandled() const { return m_inputHandled; }
    virtual qint64 inputReceived() { return m_inputHandled; }

signals:
    void connected();
    void disconnected();
    void dataReady();
    // A received frame longer than any valid frame was dropped.
    void oversizedFrame();

public slots:
    virtual bool send(const VyHalPacket &pkt) = 0;

protected slots:
    // One received frame: queued as a packet unless it is shorter than the
    // header or longer than any valid frame (oversizedFrame is emitted then).
    virtual void receivePacket(const QByteArray &data);

protected:
    virtual void enqueue(const VyHalPacket &pkt);
    void countHandled(qint64 units) { m_inputHandled += units; }

    // The shared waitForPacket: a local event loop that ends on the error
    // signal, the arrival signal (connected after the messenger's own receive
    // path) or the time-out.
    bool waitForSignals(int ms, const QObject *errorSender, const char *errorSignal,
                        const QObject *arrivalSender, const char *arrivalSignal);

private:
    QList<VyHalPacket *> m_queue;
    qint64 m_inputHandled = 0;
};
