/*
 * Selects a serial port, gives it line settings and opens it. applySettings and applyHash share
 * that path and the same value checks but differ in the source: the first reads QSettings and
 * writes defaults and corrections back, the second reads a table and leaves it alone. The port is
 * selected first, so an unknown name changes neither the port nor the stored settings. A false
 * result can also come from the final open.
 */
#include "SerialPortSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSettings>

#include <sys/stat.h>

namespace {

using SerialPortSettings::DefaultBaud;
using SerialPortSettings::DefaultFlow;
// The header writes this value as a plain 0; the build stops here if it differs from Qt's.
static_assert(DefaultFlow == QSerialPort::NoFlowControl, "no flow control by default");
constexpr int DefaultParity = QSerialPort::NoParity;
constexpr int DefaultBits = QSerialPort::Data8;
constexpr int DefaultStopBits = QSerialPort::OneStop;

bool validBits(int v) { return v >= 5 && v <= 8; }
// 1 is a gap in QSerialPort::Parity, so a stored 1 is refused.
bool validParity(int v) { return v == 0 || (v >= 2 && v <= 5); }
bool validFlow(int v) { return v >= 0 && v <= 2; }
// 3 is QSerialPort's value for one and a half stop bits, not three.
bool validStopBits(int v) { return v >= 1 && v <= 3; }

bool isCharacterDevice(const QString &path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a serial device passes.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

namespace SerialPortSettings {

void writeDefaults(QSettings *settings, const QString &group)
{
    // Overwrites the group's five keys, whatever they held.
    settings->setValue(group + "/Baud", DefaultBaud);
    settings->setValue(group + "/Parity", DefaultParity);
    settings->setValue(group + "/Bits", DefaultBits);
    settings->setValue(group + "/FlowCtrl", DefaultFlow);
    settings->setValue(group + "/StopBits", DefaultStopBits);
}

bool selectPort(const QString &portName, QSerialPort *port)
{
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        if (info.portName() == portName) {
            port->setPort(info);
            return true;
        }
    }
    // A name missing from the system list gets this second chance only as an absolute path; a
    // relative one would depend on the working directory.
    if (QDir::isAbsolutePath(portName) && isCharacterDevice(portName)) {
        port->setPortName(portName);
        return true;
    }
    return false;
}

bool applySettings(const QString &portName, QSettings *settings, const QString &group, QSerialPort *port)
{
    if (!selectPort(portName, port))
        return false;

    // An absent or empty Baud marks the group as not set up, and the defaults then replace the
    // other four keys too.
    if (settings->value(group + "/Baud").toString().isEmpty())
        writeDefaults(settings, group);

    const quint32 baud = settings->value(group + "/Baud", DefaultBaud).toUInt();
    port->setBaudRate(qint32(baud), QSerialPort::Input);
    port->setBaudRate(qint32(baud), QSerialPort::Output);

    // Text that is no number reads as 0, which is outside 5 to 8, so the port gets 8 data bits and
    // 8 is stored.
    const int bits = settings->value(group + "/Bits", DefaultBits).toInt();
    if (validBits(bits)) {
        port->setDataBits(QSerialPort::DataBits(bits));
    } else {
        port->setDataBits(QSerialPort::Data8);
        settings->setValue(group + "/Bits", DefaultBits);
    }

    // Here 0 is valid and means no parity; a stored 1 becomes 0 both in the port and in the
    // settings.
    const int parity = settings->value(group + "/Parity", DefaultParity).toInt();
    if (validParity(parity)) {
        port->setParity(QSerialPort::Parity(parity));
    } else {
        port->setParity(QSerialPort::NoParity);
        settings->setValue(group + "/Parity", DefaultParity);
    }

    const int flow = settings->value(group + "/FlowCtrl", DefaultFlow).toInt();
    if (validFlow(flow)) {
        port->setFlowControl(QSerialPort::FlowControl(flow));
    } else {
        port->setFlowControl(QSerialPort::NoFlowControl);
        settings->setValue(group + "/FlowCtrl", DefaultFlow);
    }

    const int stopBits = settings->value(group + "/StopBits", DefaultStopBits).toInt();
    if (validStopBits(stopBits)) {
        port->setStopBits(QSerialPort::StopBits(stopBits));
    } else {
        port->setStopBits(QSerialPort::OneStop);
        settings->setValue(group + "/StopBits", DefaultStopBits);
    }

    // The line settings are in place before the port opens. Corrections stay stored even when
    // opening fails.
    return port->open(QIODevice::ReadWrite);
}

bool applyHash(const QString &portName, const QHash<QString, QVariant> &values, const QString &group,
               QSerialPort *port)
{
    if (!selectPort(portName, port))
        return false;

    const quint32 baud = values.value(group + "/Baud", DefaultBaud).toUInt();
    port->setBaudRate(qint32(baud), QSerialPort::Input);
    port->setBaudRate(qint32(baud), QSerialPort::Output);

    // A bad value falls back to the default for this call; the table keeps it, so a later call
    // meets it again.
    const int parity = values.value(group + "/Parity", DefaultParity).toInt();
    port->setParity(validParity(parity) ? QSerialPort::Parity(parity) : QSerialPort::NoParity);

    const int bits = values.value(group + "/Bits", DefaultBits).toInt();
    port->setDataBits(validBits(bits) ? QSerialPort::DataBits(bits) : QSerialPort::Data8);

    const int flow = values.value(group + "/FlowCtrl", DefaultFlow).toInt();
    port->setFlowControl(validFlow(flow) ? QSerialPort::FlowControl(flow) : QSerialPort::NoFlowControl);

    // A missing key, 0 or 4 gives one stop bit.
    const int stopBits = values.value(group + "/StopBits", DefaultStopBits).toInt();
    port->setStopBits(validStopBits(stopBits) ? QSerialPort::StopBits(stopBits) : QSerialPort::OneStop);

    return port->open(QIODevice::ReadWrite);
}

} // namespace SerialPortSettings

