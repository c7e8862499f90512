// The stand-alone updater pass as the run-mode loop calls it: each pass
// builds its own application object and returns the next run mode. Modal
// boxes are answered through the updater's dialog hook; a driver started
// with each application object plays the user.
#include "DialogRecorder.h"
#include "DropArea.h"
#include "Gallery.h"
#include "HIDDfu.h"
#include "PackageBuilder.h"
#include "Preferences.h"
#include "PtyPair.h"
#include "RS485SetupDialog.h"
#include "Scenario.h"
#include "SettingsSandbox.h"
#include "SimRs485Bootloader.h"
#ifdef ZORV_DFU_USBSIM
#include "SimUsbBootloader.h"
#endif

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <functional>

namespace {

// Called every 20 ms while a pass runs, with the update window once it exists.
std::function<void(HIDDfu *)> g_driver;
// Set by the 60 second guard in startDriver() and cleared by init(). A pass that was cut short
// might still return the expected mode, so the tests check this next to the result.
bool g_timedOut = false;

// Gives null before the pass has built its window and after it is gone; the driver then skips that
// tick.
HIDDfu *updateWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<HIDDfu *>(widget))
            return window;
    return nullptr;
}

void startDriver()
{
    // Owned by the application object, so the timer ends with its pass and the next pass gets a
    // new one.
    auto *tick = new QTimer(qApp);
    QObject::connect(tick, &QTimer::timeout, [] {
        if (HIDDfu *window = updateWindow())
            if (g_driver)
                g_driver(window);
    });
    tick->start(20);
    // No pass may run for ever: end it and say so.
    QTimer::singleShot(60000, qApp, [] {
        // The guard has qApp as its context, so it dies with a pass that ends in time and cannot
        // mark a later one.
        g_timedOut = true;
        QApplication::closeAllWindows();
        QApplication::quit();
    });
}

} // namespace

// Qt calls the function from the constructor of each application object. That is how the driver
// gets into a pass, whose application object is created out of the tests' reach.
Q_COREAPP_STARTUP_FUNCTION(startDriver)

class RunModeTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ZORV_SCENARIO_INIT();
        // Drivers capture locals of their test by reference, so one left over from an earlier test
        // would touch dead variables in the next pass.
        g_driver = nullptr;
        g_timedOut = false;
        m_sandbox.reset(new SettingsSandbox);
    }
    void cleanup() { m_sandbox.reset(); }

    void refusedTransportThenNoDevice();
    void passSpeaksTheInterfaceLanguage();
    void rs485LineRestartRunsAgain();
    void rs485DefaultAddressIsTheSetupDialogs();
    void usbFlashAndLaunch();
    void usbFailureRunsTheUpdaterAgain();

private:
    // Runs one updater pass and returns the next run mode. The tests expect 1 after a refused
    // transport or a launch, 2 after a restart or a failed flash, and 0 when no device is found.
    int pass(const QString &transport, const QString &product, const DfuTranslationLoader &loader = {});

    QScopedPointer<SettingsSandbox> m_sandbox;
    DialogRecorder m_dialogs;
};

int RunModeTest::pass(const QString &transport, const QString &product, const DfuTranslationLoader &loader)
{
    // Static and writable, because the application object keeps using argv for as long as it
    // lives.
    static char name[] = "ZorvIDE";
    static char *argv[] = {name, nullptr};
    return runDfuMode(1, argv, transport, product, loader);
}

void RunModeTest::refusedTransportThenNoDevice()
{
    m_dialogs.answer(QMessageBox::Ok);
    QCOMPARE(pass("network", "ZORV-BOOT"), 1);
    QCOMPARE(m_dialogs.records().size(), 1);
    QCOMPARE(m_dialogs.records().first().title, QString("Firmware Updater"));
    QCOMPARE(m_dialogs.records().first().text,
             QString("A problem with the Updater application has been detected. The applictaion will be closed."));

    // A second pass in the same process: nothing answers the search.
    m_dialogs.clear();
    m_dialogs.answer(QMessageBox::Ok);
    // Written in capitals here and in small letters in the flashing tests; both reach the USB
    // search.
    QCOMPARE(pass("USB", "NO-SUCH-PRODUCT"), 0);
    QVERIFY(!g_timedOut);
    QCOMPARE(m_dialogs.texts(), QStringList{"No DFU capable USB device available"});
}

// The pass installs the interface translations into its own application
// object before the window exists, and removes and deletes them at its end.
void RunModeTest::passSpeaksTheInterfaceLanguage()
{
    const char *const noDevice = "No DFU capable USB device available";
    QPointer<QTranslator> installed;
    QString expected;
    int loads = 0;
    auto loader = [&] {
        ++loads;
        auto *translator = new QTranslator;
        // Without an application object or a loadable catalogue the list stays empty, and so does
        // the expected text, which fails the test below.
        if (!QCoreApplication::instance() || !translator->load(QString::fromUtf8(ZORV_RUSSIAN_CATALOGUE))) {
            delete translator;
            return QList<QTranslator *>();
        }
        QCoreApplication::installTranslator(translator);
        // The QPointer turns null when the translator is deleted, which is how the last check sees
        // that the pass cleaned up.
        installed = translator;
        // Taken now, since the translator no longer exists once the pass has returned.
        expected = translator->translate("HIDDfu", noDevice);
        return QList<QTranslator *>{translator};
    };
    m_dialogs.answer(QMessageBox::Ok);
    QCOMPARE(pass("USB", "NO-SUCH-PRODUCT", loader), 0);
    QVERIFY(!g_timedOut);
    QCOMPARE(loads, 1);
    QVERIFY(!expected.isEmpty());
    // Rules out an entry equal to its source text, with which the box would look right even
    // untranslated.
    QVERIFY(expected != QLatin1String(noDevice));
    QCOMPARE(m_dialogs.texts(), QStringList{expected});
    QVERIFY(installed.isNull());
}

void RunModeTest::rs485LineRestartRunsAgain()
{
    PtyPair pair;
    if (!pair.failure().isEmpty())
        QSKIP(qPrintable(pair.failure()));
    // The simulated bootloader holds one end of the pair; the updater is given the other as its
    // device.
    SimRs485Bootloader sim(pair.peerPath());
    QVERIFY(sim.isOpen());
    QSettings().setValue("RS485/Address", 0x21);
    QString identity;
    bool restarted = false;
    g_driver = [&](HIDDfu *window) {
        // The flag keeps later ticks from clicking again. The label is read before the click
        // because the window does not outlive the pass.
        if (!restarted && window->controlWidget->isEnabled()) {
            restarted = true;
            identity = window->infoLabel->text();
            window->restartTool->click();
        }
    };
    QCOMPARE(pass("rs485", pair.devicePath()), 2);
    QVERIFY(!g_timedOut);
    QCOMPARE(identity, QString("0x21:zorv-node"));
    // The restart button leaves 0x04 as the only control sent; the launch tests expect 0x05
    // instead.
    QCOMPARE(sim.controls(), QList<quint8>{0x04});
    QVERIFY(m_dialogs.records().isEmpty());
}

// With no address stored, the updater talks to the address the RS485 setup
// dialog shows: every frame it and its worker put on the line goes there.
void RunModeTest::rs485DefaultAddressIsTheSetupDialogs()
{
    PtyPair pair;
    if (!pair.failure().isEmpty())
        QSKIP(qPrintable(pair.failure()));
    SimRs485BootloaderConfig config;
    config.address = 0;
    SimRs485Bootloader sim(pair.peerPath(), config);
    QVERIFY(sim.isOpen());
    QTemporaryDir dir;
    const QString path = dir.filePath("node.dfu");
    const QByteArray image = patternImage(600);
    {
        // The inner block closes the file, so its contents are flushed before the pass reads them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(buildPackage(config.board, "Node", image));
    }
    m_dialogs.chooseFile(path);         // "Select DFU File"
    m_dialogs.answer(QMessageBox::Yes); // "Update firmware to Node?"
    int dialogAddress = -1;
    QString identity;
    bool picked = false, launched = false;
    g_driver = [&](HIDDfu *window) {
        // Done on the first tick that finds the window, because a widget needs the application
        // object and that exists only during the pass. -1 marks the address as not read yet.
        if (dialogAddress < 0) {
            RS485SetupDialog dialog;
            dialog.loadSettings("RS485");
            dialogAddress = dialog.config().value("RS485/Address").toInt();
        }
        if (!picked && window->controlWidget->isEnabled()) {
            // Set before the double click, so a tick that arrives while the dialogs are being
            // answered cannot start a second choice.
            picked = true;
            identity = window->infoLabel->text();
            QTest::mouseDClick(window->dfuDropArea, Qt::LeftButton);
        }
        // The log text is the sign that flashing has finished and Launch may be pressed.
        if (picked && !launched && window->dfuLog->toPlainText().contains("Press 'Launch'")) {
            launched = true;
            window->launchTool->click();
        }
    };
    QCOMPARE(pass("rs485", pair.devicePath()), 1);
    QVERIFY(!g_timedOut);
    QVERIFY(launched);
    QCOMPARE(dialogAddress, 0);
    // Ties three values together: what the dialog shows, the default of the preference and the 0
    // the simulator was set to.
    QCOMPARE(dialogAddress, Preferences::Rs485Address.defaultValue());
    QCOMPARE(identity, QString("0x00:zorv-node"));
    // Compares only the first 600 bytes, the length of the image, and leaves the rest of the flash
    // out.
    QCOMPARE(sim.flash().left(image.size()), image);
    QCOMPARE(sim.controls(), QList<quint8>{0x05});
    // Discovery, status, erase, addresses, data and Launch: all to one address.
    const QList<quint8> addresses = sim.frameAddresses();
    // Keeps the next check from passing on an empty or very short list.
    QVERIFY(addresses.size() > 5);
    QCOMPARE(addresses.count(quint8(dialogAddress)), addresses.size());
    // Nothing was stored on the way.
    QVERIFY(!QSettings().contains("RS485/Address"));
}

#ifdef ZORV_DFU_USBSIM
void RunModeTest::usbFlashAndLaunch()
{
    // Reset at both ends: a failed check returns at once and skips the reset at the bottom, so the
    // next test cannot count on it.
    usbsim::reset();
    SimUsbBootloader sim;
    QTemporaryDir dir;
    const QString path = dir.filePath("node.dfu");
    const QByteArray image = patternImage(700);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(buildPackage(SimUsbBootloaderConfig().board, "Node", image));
    }
    m_dialogs.chooseFile(path);            // "Select DFU File"
    m_dialogs.answer(QMessageBox::Yes);    // "Update firmware to Node?"
    bool picked = false, launched = false;
    QString question;
    Gallery gallery("light");
    g_driver = [&](HIDDfu *window) {
        if (!picked && window->controlWidget->isEnabled()) {
            picked = true;
            // In the language of the pass, whose translators go with it: the
            // Russian pictures run this too.
            question = QCoreApplication::translate("HIDDfu", "Update firmware to %1?").arg("Node");
            // Saved before the double click, while the window still shows the device just found.
            gallery.save(window, "dfu_usb_found");
            QTest::mouseDClick(window->dfuDropArea, Qt::LeftButton);
        }
        if (picked && !launched && window->dfuLog->toPlainText().contains("Press 'Launch'")) {
            launched = true;
            gallery.save(window, "dfu_usb_done");
            window->launchTool->click();
        }
    };
    QCOMPARE(pass("usb", "ZORV-BOOT"), 1);
    QVERIFY(!g_timedOut);
    QVERIFY(launched);
    // Record 0 is the file dialog and record 1 the question, in the order the answers were queued.
    QCOMPARE(m_dialogs.records().size(), 2);
    QCOMPARE(m_dialogs.records().at(1).text, question);
    QCOMPARE(sim.flash().left(image.size()), image);
    QCOMPARE(sim.controls(), QList<quint8>{0x05});
    QVERIFY(QFile::exists(gallery.directory() + "/dfu_usb_done.png"));
    usbsim::reset();
}

void RunModeTest::usbFailureRunsTheUpdaterAgain()
{
    usbsim::reset();
    SimUsbBootloaderConfig config;
    // Makes the simulated device report an error during flashing, so the pass needs a third answer
    // for the error box.
    config.errorAtBlock = 1;
    SimUsbBootloader sim(config);
    QTemporaryDir dir;
    const QString path = dir.filePath("node.dfu");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(buildPackage(config.board, QByteArray(), patternImage(400)));
    }
    m_dialogs.chooseFile(path);
    m_dialogs.answer(QMessageBox::Yes);
    m_dialogs.answer(QMessageBox::Ok);
    bool picked = false;
    g_driver = [&](HIDDfu *window) {
        if (!picked && window->controlWidget->isEnabled()) {
            picked = true;
            QTest::mouseDClick(window->dfuDropArea, Qt::LeftButton);
        }
    };
    QCOMPARE(pass("usb", ""), 2);
    QVERIFY(!g_timedOut);
    // Skips the file dialog's record. The package was built with an empty name, so the question
    // shows <no info> in its place.
    QCOMPARE(m_dialogs.texts().mid(1), QStringList({"Update firmware to <no info>?",
                                                    "Error flasing new firmware. Internal error:\n"
                                                    "flashing at 14. internal error write to non-erased area"}));
    // After a failed flash neither a launch nor a restart may have been sent to the device.
    QVERIFY(sim.controls().isEmpty());
    usbsim::reset();
}
#else
void RunModeTest::usbFlashAndLaunch()
{
    // The test slots are declared in every build, so they need a body here too; skipping keeps
    // them visible in the results.
    QSKIP("built without the simulated USB libraries");
}

void RunModeTest::usbFailureRunsTheUpdaterAgain()
{
    QSKIP("built without the simulated USB libraries");
}
#endif

// Creates no application object, unlike QTEST_MAIN: each pass builds its own, and Qt allows only
// one at a time.
int main(int argc, char **argv)
{
    RunModeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runmode.moc"
