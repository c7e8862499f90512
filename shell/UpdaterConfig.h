#pragma once

#include <QByteArray>
#include <QString>

// What an update back end is told about the application: who makes it, its
// name and version, the feed to read, whether and how often to check on its
// own, and the public key that every downloaded update must be signed with.
struct UpdaterConfig
{
    // Length limits of the update library's buffers, terminating zero excluded.
    static constexpr int MaxCompanyLength = 127;
    static constexpr int MaxNameLength = 127;
    static constexpr int MaxVersionLength = 31;
    static constexpr quint32 SecondsPerDay = 86400;

    QString company;
    QString applicationName;
    QString version;
    QByteArray appcastUrl; // local 8-bit encoding
    bool automaticChecks = true;
    int checkIntervalSeconds = SecondsPerDay;
    QByteArray dsaPublicKeyPem; // empty: no key, so nothing can be verified
    bool hasPublicKey = false;

    // Reads "Updates/Auto" and "Updates/Interval" from the default settings
    // store, the application's identity from the application object and the
    // key from the resource.
    static UpdaterConfig fromSettings(const QString &appcastUrl,
                                      const QString &keyResource = QStringLiteral(":/upd/velmora_dsa_win_pub.pem"));

    // Days to seconds, at least one day, cut to what an int holds.
    static int intervalSeconds(quint32 days);
    static QString defaultAppcastUrl();
    // "Updates/Url" from the default settings store, or the default feed.
    static QString appcastUrlFromSettings();
};
