/*
 * Answers an update check with a fixed, translated hint, handed to the notifier if one is set and
 * otherwise printed to stderr.
 */
#include "SystemPackageUpdater.h"

#include <QCoreApplication>

#include <cstdio>

SystemPackageUpdater::SystemPackageUpdater(const UpdaterConfig &config)
    : m_config(config)
{
}

void SystemPackageUpdater::setNotifier(std::function<void(const QString &)> notifier)
{
    m_notifier = std::move(notifier);
}

QString SystemPackageUpdater::checkText()
{
    return QCoreApplication::translate("VyASMWindow",
                                       "ZorvIDE is updated through the system's packages; "
                                       "use the package manager to check for a new version.");
}

void SystemPackageUpdater::check()
{
    const QString text = checkText();
    // Calling an empty std::function would throw std::bad_function_call, hence the test.
    if (m_notifier)
        m_notifier(text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}
