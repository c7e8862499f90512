#pragma once

#include "UpdaterConfig.h"
#include "VYUpdater.h"

#include <QString>

#include <functional>

// The updater on systems whose package manager installs ZorvIDE: it keeps
// the configuration, never downloads or runs anything, and a check tells the
// user where updates come from.
class SystemPackageUpdater : public VYUpdater
{
public:
    explicit SystemPackageUpdater(const UpdaterConfig &config);

    const UpdaterConfig &config() const { return m_config; }
    // Receives the text of each check; without one the check prints it.
    void setNotifier(std::function<void(const QString &)> notifier);
    void check() override;
    static QString checkText();

private:
    UpdaterConfig m_config;
    std::function<void(const QString &)> m_notifier;
};
