#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class QSerialPort;
class QSettings;

// Line settings of a serial port kept under a settings group ("Serial",
// "RS485"): the keys group + "/Baud", "/Parity", "/Bits", "/FlowCtrl" and
// "/StopBits", holding QSerialPort's own enumeration values.
namespace SerialPortSettings {

// Read when a key is absent; the preferences' device filter shows the same.
constexpr quint32 DefaultBaud = 115200;
constexpr int DefaultFlow = 0; // QSerialPort::NoFlowControl

void writeDefaults(QSettings *settings, const QString &group);

// Selects the port, applies the group's line settings (storing defaults and
// corrections back) and opens it for reading and writing.
bool applySettings(const QString &portName, QSettings *settings, const QString &group, QSerialPort *port);

// The same from an in-memory table of the same full keys; nothing is stored.
bool applyHash(const QString &portName, const QHash<QString, QVariant> &values, const QString &group,
               QSerialPort *port);

// Points the port at portName: a port of the system's list by its exact name,
// otherwise an existing character device given by its absolute path (ptys and
// other lines the system list does not show). False when neither matches.
bool selectPort(const QString &portName, QSerialPort *port);

} // namespace SerialPortSettings
