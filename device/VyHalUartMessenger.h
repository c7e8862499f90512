#pragma once

#include "SlipBuffer.h"
#include "VyHalAbstractMessenger.h"
#include "VyHalDeviceInfo.h"

#include <QSerialPort>

// Device packets as SLIP frames with the 8-bit sum over a serial port, whose
// line settings come from the settings group "Serial".
class VyHalUartMessenger : public VyHalAbstractMessenger
{
    Q_OBJECT

public:
    explicit VyHalUartMessenger(QObject *parent = nullptr);
    ~VyHalUartMessenger() override;

    static QList<VyHalDeviceInfo> availableDevices();

    bool open(const QVariant &device) override;
    bool isOpen() const override;
    void close() override;
    QString device() const override;
    int kind() const override { return VY_HAL_UART; }
    QString transport() const override { return QStringLiteral("usb"); }
    int error() const override;
    QString errorString() const override;
    int pollInterval() const override { return 0; }
    void setPollInterval(int) override {}
    bool waitForPacket(int ms) override;
    qint64 inputReceived() override;

    // The port buffers at most this much; beyond it the system's buffer
    // fills and the line's flow control, where there is any, holds the
    // device back.
    static constexpr qint64 ReadBufferSize = 64 * 1024;

public slots:
    bool send(const VyHalPacket &pkt) override;

private slots:
    void readData();
    void com_error(QSerialPort::SerialPortError error);

private:
    void scheduleRead();
    // Reads and hands on at most ReadStep bytes, and asks for the next step
    // while more waits (one step per turn of the event loop).
    void readStep();
    // Closes the port once everything it received has been read.
    void closeWhenRead();

    QSerialPort m_port;
    SlipBuffer m_slip;
    QString m_deviceName; // as open() was given it, also for unlisted paths
    bool m_readScheduled = false;
    bool m_closeWhenRead = false;
};
