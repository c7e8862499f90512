#pragma once

// The user's preferences as one table: each setting's key, its default and
// the range a stored value is held to. The preferences dialog shows and
// writes them, and every reader in the IDE reads them through here, so a
// value put into the store by hand reads the same in the dialog and where it
// is used. The device filter's keys ("USB/...", "Serial/...") are relative
// to a group and stay with USBDeviceFilterBox and SerialPortSettings.

#include <QSettings>
#include <QString>

#include <climits>

namespace Preferences {

struct Flag {
    const char *key;
    bool fallback;

    QString name() const { return QString::fromLatin1(key); }
    bool read(const QSettings &settings) const;
    void write(QSettings &settings, bool value) const;
};

// What a stored number outside [minimum, maximum] reads as.
enum class OutOfRange { Clamp, Fallback };
// How the store's value is converted before it is held to the range.
enum class Stored { Int, UInt };

struct Number {
    const char *key;
    int fallback;
    int minimum;
    int maximum;
    OutOfRange outOfRange;
    Stored stored;
    // Set when the default depends on the running system; it replaces
    // `fallback`.
    int (*systemFallback)();

    QString name() const { return QString::fromLatin1(key); }
    int defaultValue() const;
    int read(const QSettings &settings) const;
    // A number held to the range as `read` holds a stored one.
    int held(qint64 value) const;
    void write(QSettings &settings, int value) const;
};

struct Text {
    const char *key;
    // The default; none gives an empty string.
    QString (*fallback)();

    QString name() const { return QString::fromLatin1(key); }
    QString defaultValue() const;
    QString read(const QSettings &settings) const;
    void write(QSettings &settings, const QString &value) const;
};

// Defaults that depend on the running system.
QString defaultProjectDirectory(); // the first Documents folder, or home while there is none
QString systemFixedFontFamily();
int applicationFontPointSize();

// General
inline constexpr Text Language{"UI/Language", nullptr}; // empty: the system's language
// Start-up reads the key with the system's dark flag as its default
// (setupDarkMode); the dialog shows and stores false when it is absent.
inline constexpr Flag DarkMode{"DarkMode", false};
inline constexpr Text ProjectDirectory{"Directory", &defaultProjectDirectory};
inline constexpr Number Poll{"Poll", 500, 100, 5000, OutOfRange::Clamp, Stored::UInt, nullptr};
inline constexpr Flag LogShow{"LogShow", true};
inline constexpr Flag TimeSync{"TimeSync", false};
inline constexpr Flag EmulatorEnabled{"RemoteTCP/EMUEnabled", true};
// velmora-zdb listens on 5542 unless told otherwise (its own DefaultPort).
inline constexpr Number EmulatorPort{"RemoteTCP/EMUPort", 5542, 0, 65535, OutOfRange::Clamp, Stored::Int, nullptr};
inline constexpr Flag DebugRunToMain{"DbgToMain", true};

// Connection
inline constexpr Flag TcpScan{"RemoteTCP/Scan", false};
inline constexpr Flag UdpScan{"RemoteUDP/Scan", false};
inline constexpr Number MeshPort{"RemoteUDP/MeshPort", 54242, 0, 65535, OutOfRange::Clamp, Stored::Int, nullptr};

// Editor
inline constexpr Text EditorFont{"Editor/Font", &systemFixedFontFamily};
inline constexpr Number EditorFontSize{"Editor/FontSize", 0,         5,       1000,
                                       OutOfRange::Clamp, Stored::Int, &applicationFontPointSize};
inline constexpr Number EditorTabWidth{"Editor/TabWidth", 4, 0, 99, OutOfRange::Clamp, Stored::Int, nullptr};
inline constexpr Flag EditorUseSpaces{"Editor/UseSpaces", true};
// 0 follows the application's look, 1 the light style, 2 the dark one.
inline constexpr Number EditorTheme{"Editor/Theme", 0, 0, 2, OutOfRange::Fallback, Stored::Int, nullptr};
inline constexpr Flag EditorAutoParentheses{"Editor/AutoPar", true};
inline constexpr Flag EditorAutoIndent{"Editor/AutoIndent", true};
inline constexpr Flag EditorWordWrap{"Editor/WordWrap", false};
inline constexpr Flag EditorVisualizeSpaces{"Editor/VisualizeSpaces", false};
inline constexpr Flag EditorCleanSpaces{"Editor/CleanSpaces", false};
inline constexpr Flag EditorFindToggle{"Editor/FindToggle", false};

// Not in the dialog: the remote-device scan period, in ms.
inline constexpr Number Ping{"Ping", 3000, 1000, INT_MAX, OutOfRange::Clamp, Stored::Int, nullptr};

// Not in the dialog: the firmware updater's bootloader address on its RS485
// line, read by the updater and by the RS485 setup dialog. 255 asks every
// bootloader on the line (discovery); above it reads as 255.
inline constexpr Number Rs485Address{"RS485/Address", 0, 0, 255, OutOfRange::Clamp, Stored::Int, nullptr};

} // namespace Preferences
