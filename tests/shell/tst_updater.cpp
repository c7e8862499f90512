// The updater's configuration as read from the settings and the application,
// and the check that tells the user where updates come from.
#include "AppIdentity.h"
#include "DialogRecorder.h"
#include "SettingsSandbox.h"
#include "ShellResources.h"
#include "SystemPackageUpdater.h"
#include "UpdaterConfig.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

#include <limits>
#include <memory>

// QtTest runs init() before each plain test function and before each data row, so every row starts
// with a new SettingsSandbox, and a value that one row stores through QSettings is gone when the
// next one reads. The rows for an absent setting depend on this. Expected values mostly come from
// what UpdaterConfig::fromSettings() returns; the last test passes such a configuration on to
// SystemPackageUpdater.
class UpdaterTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsSandbox> sandbox;

private slots:
    void initTestCase()
    {
        // These names must be set before init() builds the first sandbox, because SettingsSandbox
        // fills in names of its own where it finds them empty, and fromSettings() later compares
        // against the values given here.
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
        QCoreApplication::setApplicationVersion(QStringLiteral(ZORV_IDE_VERSION));
        initShellResources();
    }
    void init() { sandbox = std::make_unique<SettingsSandbox>(); }
    // The sandbox has to go before the next one is built. If init() merely replaced it, the new
    // sandbox would save the old one's temporary HOME, and the old destructor would then put the
    // real HOME back while the new sandbox was in use.
    void cleanup() { sandbox.reset(); }

    void interval_data();
    void interval();
    void fromSettings_data();
    void fromSettings();
    void feedAddress();
    void publicKey();
    void longNamesAreCut();
    void checkTellsWithoutABox();
};

void UpdaterTest::interval_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: absent
    QTest::addColumn<int>("seconds");
    QTest::newRow("absent") << QVariant() << 7 * 86400;
    // Zero is raised to the shortest interval, one day, so it gives the same 86400 seconds as a
    // stored 1.
    QTest::newRow("zero days") << QVariant(0) << 86400;
    QTest::newRow("one day") << QVariant(1) << 86400;
    QTest::newRow("a week") << QVariant(7) << 7 * 86400;
    // 100000 days are 8640000000 seconds, more than the 2147483647 a 32-bit int can hold, so the
    // result must stop at the maximum and not wrap.
    QTest::newRow("too long for an int") << QVariant(100000u) << std::numeric_limits<int>::max();
    // Text that is no number ends at the one-day minimum, not at the week used when nothing is
    // stored.
    QTest::newRow("not a number") << QVariant(QStringLiteral("weekly")) << 86400;
}

void UpdaterTest::interval()
{
    QFETCH(QVariant, stored);
    QFETCH(int, seconds);
    // Storing an invalid QVariant would still create the key, so the absent row must skip the
    // write.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("Updates/Interval"), stored);
    QCOMPARE(UpdaterConfig::fromSettings(QStringLiteral("https://127.0.0.1/feed.xml")).checkIntervalSeconds, seconds);
}

void UpdaterTest::fromSettings_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("automatic");
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("off") << QVariant(false) << false;
    QTest::newRow("on") << QVariant(true) << true;
}

void UpdaterTest::fromSettings()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, automatic);
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("Updates/Auto"), stored);
    const UpdaterConfig config = UpdaterConfig::fromSettings(QStringLiteral("https://127.0.0.1/appcast.xml"));
    QCOMPARE(config.automaticChecks, automatic);
    QCOMPARE(config.company, QStringLiteral(ZORV_IDE_ORGANISATION));
    // Name and version are spelled out here, unlike the organisation, so a change of
    // ZORV_IDE_VERSION needs this test changed too.
    QCOMPARE(config.applicationName, QStringLiteral("ZorvIDE"));
    QCOMPARE(config.version, QStringLiteral("0.2.2"));
    QCOMPARE(config.appcastUrl, QByteArray("https://127.0.0.1/appcast.xml"));
}

void UpdaterTest::feedAddress()
{
    // Read before Updates/Url is written, so this is the built-in address. Only its scheme and
    // path are checked, which leaves the host free to change.
    const QString fallback = UpdaterConfig::appcastUrlFromSettings();
    QVERIFY(fallback.startsWith(QStringLiteral("https://")));
    QVERIFY(fallback.endsWith(QStringLiteral("/updates/win/appcast.xml")));
    QSettings().setValue(QStringLiteral("Updates/Url"), QStringLiteral("https://127.0.0.1:8443/appcast.xml"));
    QCOMPARE(UpdaterConfig::appcastUrlFromSettings(), QStringLiteral("https://127.0.0.1:8443/appcast.xml"));
}

void UpdaterTest::publicKey()
{
    const UpdaterConfig config = UpdaterConfig::fromSettings(UpdaterConfig::defaultAppcastUrl());
    QVERIFY(config.hasPublicKey);
    QVERIFY(config.dsaPublicKeyPem.startsWith("-----BEGIN PUBLIC KEY-----\n"));
    QVERIFY(config.dsaPublicKeyPem.trimmed().endsWith("-----END PUBLIC KEY-----"));

    // A key file that cannot be found must give a configuration without a key, not a failure.
    const UpdaterConfig keyless =
        UpdaterConfig::fromSettings(UpdaterConfig::defaultAppcastUrl(), QStringLiteral(":/upd/missing.pem"));
    QVERIFY(!keyless.hasPublicKey);
    QVERIFY(keyless.dsaPublicKeyPem.isEmpty());
}

void UpdaterTest::longNamesAreCut()
{
    const QString organisation = QCoreApplication::organizationName();
    const QString version = QCoreApplication::applicationVersion();
    // Both strings must be longer than the limits, or the size comparisons below would not show
    // any cutting.
    QCoreApplication::setOrganizationName(QString(200, QLatin1Char('o')));
    QCoreApplication::setApplicationVersion(QString(40, QLatin1Char('9')));
    const UpdaterConfig config = UpdaterConfig::fromSettings(UpdaterConfig::defaultAppcastUrl());
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the long names to the tests that follow.
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationVersion(version);
    QCOMPARE(config.company.size(), UpdaterConfig::MaxCompanyLength);
    QCOMPARE(config.version.size(), UpdaterConfig::MaxVersionLength);
}

void UpdaterTest::checkTellsWithoutABox()
{
    DialogRecorder dialogs;
    SystemPackageUpdater updater(UpdaterConfig::fromSettings(UpdaterConfig::defaultAppcastUrl()));
    QStringList told;
    updater.setNotifier([&](const QString &text) { told << text; });
    // Two calls must give two messages: the notice is repeated for each check, not shown once.
    updater.check();
    updater.check();
    QCOMPARE(told.size(), 2);
    QVERIFY(told.first().contains(QStringLiteral("package")));
    // A dialog without a queued answer is recorded as well, so an empty list shows that none came
    // through DialogHook.
    QVERIFY(dialogs.records().isEmpty());
}

QTEST_MAIN(UpdaterTest)
#include "tst_updater.moc"
