/*
 * Builds the updater's configuration from the application's identity, the settings and a key
 * resource. The identity must be set before fromSettings runs, since names and version are copied
 * from it and cut to their maximum lengths.
 */
#include "UpdaterConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <limits>

int UpdaterConfig::intervalSeconds(quint32 days)
{
    // Widened to 64 bits so that a huge day count is capped at the int maximum instead of
    // wrapping; 0 days gives SecondsPerDay.
    const quint64 seconds = quint64(days) * SecondsPerDay;
    if (seconds < SecondsPerDay)
        return int(SecondsPerDay);
    if (seconds > quint64(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(seconds);
}

QString UpdaterConfig::defaultAppcastUrl()
{
    return QStringLiteral("https://updates.velmora.com/zorvide/updates/win/appcast.xml");
}

QString UpdaterConfig::appcastUrlFromSettings()
{
    QSettings settings;
    return settings.value(QStringLiteral("Updates/Url"), defaultAppcastUrl()).toString();
}

UpdaterConfig UpdaterConfig::fromSettings(const QString &appcastUrl, const QString &keyResource)
{
    UpdaterConfig config;
    config.company = QCoreApplication::organizationName().left(MaxCompanyLength);
    config.applicationName = QCoreApplication::applicationName().left(MaxNameLength);
    config.version = QCoreApplication::applicationVersion().left(MaxVersionLength);
    {
        QSettings settings;
        // A stored value that is not a number reads as 0 and so becomes the shortest interval.
        config.checkIntervalSeconds = intervalSeconds(settings.value(QStringLiteral("Updates/Interval"), 7).toUInt());
    }
    config.appcastUrl = appcastUrl.toLocal8Bit();
    {
        QSettings settings;
        config.automaticChecks = settings.value(QStringLiteral("Updates/Auto"), true).toBool();
    }
    QFile key(keyResource);
    if (key.open(QIODevice::ReadOnly)) {
        config.dsaPublicKeyPem = key.readAll();
        // An empty key file counts as no key.
        config.hasPublicKey = !config.dsaPublicKeyPem.isEmpty();
    }
    return config;
}
