#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// Isolates a test from the user's settings and home: while it exists, every
// QSettings store lives in a temporary folder and HOME points to a temporary
// home directory. Create it before the code under test opens any QSettings.
class SettingsSandbox
{
public:
    SettingsSandbox();
    ~SettingsSandbox();

    SettingsSandbox(const SettingsSandbox &) = delete;
    SettingsSandbox &operator=(const SettingsSandbox &) = delete;

    bool isValid() const { return m_root.isValid(); }
    QString settingsPath() const;
    QString homePath() const;

private:
    QTemporaryDir m_root;
    QByteArray m_savedHome;
    QByteArray m_savedConfigHome;
    bool m_hadHome = false;
    bool m_hadConfigHome = false;
};
