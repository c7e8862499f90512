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

public slots:
    bool send(const VyHalPacket &pkt) override;

private slots:
    void readData();
    void com_error(QSerialPort::SerialPortError error);

private:
    QSerialPort m_port;
    SlipBuffer m_slip;
    QString m_deviceName; // as open() was given it, also for unlisted paths
};
