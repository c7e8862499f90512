/*
 * Redirects QSettings, HOME and XDG_CONFIG_HOME into a temporary folder. The old variables are
 * saved in the initialiser list, before the constructor body overwrites them, and the destructor
 * puts those two back.
 */
#include "SettingsSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {
// qgetenv() returns an empty value both for an unset variable and for an empty one, so the flag
// decides whether to set or remove it.
void restoreVariable(const char *name, bool had, const QByteArray &value)
{
    if (had)
        qputenv(name, value);
    else
        qunsetenv(name);
}
} // namespace

SettingsSandbox::SettingsSandbox()
    : m_savedHome(qgetenv("HOME"))
    , m_savedConfigHome(qgetenv("XDG_CONFIG_HOME"))
    , m_hadHome(qEnvironmentVariableIsSet("HOME"))
    , m_hadConfigHome(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("settings"));
    root.mkpath(QStringLiteral("home"));

    // A default-constructed QSettings needs these names to find its store; names the test has
    // already set are kept.
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName(QStringLiteral("zorv-tests"));
    if (QCoreApplication::applicationName().isEmpty())
        QCoreApplication::setApplicationName(QStringLiteral("ZorvIDE"));

    const QString settings = settingsPath();
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, settings);
        // Reads fall back from user to system scope, so system settings are redirected too, or the
        // machine's own values could show through.
        QSettings::setPath(format, QSettings::SystemScope, settings + QStringLiteral("/system"));
    }
    qputenv("HOME", QFile::encodeName(homePath()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings));
}

SettingsSandbox::~SettingsSandbox()
{
    restoreVariable("HOME", m_hadHome, m_savedHome);
    restoreVariable("XDG_CONFIG_HOME", m_hadConfigHome, m_savedConfigHome);
}

QString SettingsSandbox::settingsPath() const
{
    return m_root.path() + QStringLiteral("/settings");
}

QString SettingsSandbox::homePath() const
{
    return m_root.path() + QStringLiteral("/home");
}
