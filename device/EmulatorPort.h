#pragma once

// Where the IDE finds velmora-zdb's emulator: on this machine, on the port
// the setting "RemoteTCP/EMUPort" names. The device link connects to it, the
// debugger starts the emulator on it and the preferences dialog edits it.

#include <QSettings>

namespace VyDevice {

// velmora-zdb listens on this port unless told otherwise (its own default).
constexpr int DefaultEmulatorPort = 5542;

inline int emulatorPort(const QSettings &settings)
{
    return settings.value(QStringLiteral("RemoteTCP/EMUPort"), DefaultEmulatorPort).toInt();
}

} // namespace VyDevice
