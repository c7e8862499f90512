/*
 * Owns the queue of received packets between a transport and its user. A derived messenger passes
 * each raw frame to receivePacket, which parses and queues it and emits dataReady; the user then
 * calls takePacket. Code that must block uses waitForSignals instead, which runs a local event
 * loop until something arrives, fails or times out.
 */
#include "VyHalAbstractMessenger.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

VyHalAbstractMessenger::VyHalAbstractMessenger(QObject *parent)
    : QObject(parent)
{
}

VyHalAbstractMessenger::~VyHalAbstractMessenger()
{
    qDeleteAll(m_queue);
    m_queue.clear();
}

int VyHalAbstractMessenger::pendingCount() const
{
    return m_queue.size();
}

VyHalPacket VyHalAbstractMessenger::takePacket()
{
    if (m_queue.isEmpty())
        return VyHalPacket();
    VyHalPacket *oldest = m_queue.takeFirst();
    VyHalPacket copy(*oldest);
    delete oldest;
    return copy;
}

void VyHalAbstractMessenger::receivePacket(const QByteArray &data)
{
    if (data.size() > VyHalPacket::MaxFrameSize) {
        emit oversizedFrame();
        return;
    }
    VyHalPacket packet;
    if (!packet.parse(data.constData(), data.size()))
        return;
    enqueue(packet);
    if (!m_queue.isEmpty())
        emit dataReady();
}

void VyHalAbstractMessenger::enqueue(const VyHalPacket &pkt)
{
    m_queue.append(new VyHalPacket(pkt));
}

bool VyHalAbstractMessenger::waitForSignals(int ms, const QObject *errorSender, const char *errorSignal,
                                            const QObject *arrivalSender, const char *arrivalSignal)
{
    if (!isOpen())
        return false;

    // Packets arriving from here on are queued without dataReady, so the caller must take them
    // itself. Both senders must be objects other than this one, whose signals are now blocked.
    const bool wasBlocked = blockSignals(true);
    {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(errorSender, errorSignal, &loop, SLOT(quit()));
        connect(arrivalSender, arrivalSignal, &loop, SLOT(quit()));
        if (ms > 0) {
            connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            timer.start(ms);
        }
        loop.exec();
    }
    QCoreApplication::processEvents();
    blockSignals(wasBlocked);
    // The queue decides, not the signal that ended the loop.
    return !m_queue.isEmpty();
}
