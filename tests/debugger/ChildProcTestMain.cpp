#include "ZorvLocalDebugger.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// "--emulator-parent PROGRAM PORT": stands for an IDE that starts the local
// emulator and then dies without stopping it. Prints the emulator's pid once
// it listens, then waits (bounded) to be killed.
int runEmulatorParent(const QString &program, int port)
{
    QSettings().setValue(QStringLiteral("RemoteTCP/EMUPort"), port);
    auto *driver = new ZorvLocalDebugger; // never deleted: no teardown may run
    driver->setProgram(program);
    driver->start();
    if (!driver->waitForListening(10000))
        return 2;
    std::printf("%lld\n", static_cast<long long>(driver->processId()));
    std::fflush(stdout);
    QThread::sleep(60);
    return 3;
}

} // namespace

// Every test process keeps its settings in a directory of its own, so tests
// neither see nor change the user's configuration.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("zorv-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("ZorvIDE"));
    QTemporaryDir settingsDir;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    if (argc == 4 && std::strcmp(argv[1], "--emulator-parent") == 0)
        return runEmulatorParent(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
