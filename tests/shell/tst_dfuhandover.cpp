// The IDE hands over to the firmware updater and back in one process, as
// main runs its passes: the IDE pass ends with 255 after the firmware-update
// action, the updater pass flashes a simulated USB bootloader and returns the
// next run mode (1 the IDE again, 2 the updater again). Each scenario runs
// in a process of its own: every pass builds its own application object.
#include "AppIdentity.h"
#include "DialogRecorder.h"
#include "DropArea.h"
#include "HIDDfu.h"
#include "PackageBuilder.h"
#include "QMaterialIcon.h"
#include "RunModes.h"
#include "Scenario.h"
#include "SettingsSandbox.h"
#include "SimUsbBootloader.h"
#include "VyASMWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Plays the user of each updater pass: called every 20 ms with the update
// window once it exists.
std::function<void(HIDDfu *)> g_updaterUser;

void startUpdaterUser()
{
    auto *tick = new QTimer(qApp);
    QObject::connect(tick, &QTimer::timeout, [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<HIDDfu *>(widget))
                if (g_updaterUser && window->isVisible())
                    g_updaterUser(window);
    });
    tick->start(20);
    // No pass may run for ever.
    QTimer::singleShot(60000, qApp, [] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(-1);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startUpdaterUser)

class DfuHandOverTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ZORV_SCENARIO_INIT();
        m_dir = std::make_unique<QTemporaryDir>();
        // The instance guard's names live in the temporary folder.
        qputenv("TMPDIR", QFile::encodeName(m_dir->path()));
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
        m_sandbox = std::make_unique<SettingsSandbox>();
        usbsim::reset();
    }
    void cleanup()
    {
        setIdeWindowShownHook({});
        g_updaterUser = nullptr;
        usbsim::reset();
        m_sandbox.reset();
    }

    void flashedThenBackToTheIde();
    void failedFlashRunsTheUpdaterAgain();

private:
    // Runs the passes as main does, from the IDE; the first IDE pass hands
    // over as the firmware-update action does after a USB connection, the
    // next one is closed. Returns main's exit code; the modes run go to modes.
    int runFromTheIde(QList<int> *modes);
    QString writePackage(const QByteArray &image, quint32 board);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsSandbox> m_sandbox;
    DialogRecorder m_dialogs;
};

int DfuHandOverTest::runFromTheIde(QList<int> *modes)
{
    int idePasses = 0;
    setIdeWindowShownHook([&idePasses](VyASMWindow *window) {
        if (++idePasses == 1) {
            // What usb_connected hands over, then the action's exit.
            window->dfuTransport = QStringLiteral("usb");
            window->dfuProduct = QStringLiteral("IO DFU");
            QTimer::singleShot(0, window, [] { QCoreApplication::exit(IdeFirmwareUpdateExitCode); });
            return;
        }
        // The IDE is back, with its icons: the user closes it.
        QVERIFY(QMaterialIcon::instance()->isLoaded());
        QVERIFY(!window->findChild<QAction *>(QStringLiteral("actionConnect"))->icon().isNull());
        QTimer::singleShot(0, window, [window] { window->close(); });
    });
    static char name[] = "ZorvIDE";
    static char *argv[] = {name, nullptr};
    QString transport, product;
    return runModeLoop([&](int mode) {
        modes->append(mode);
        if (mode == RunIde)
            return runIde(1, argv, &transport, &product);
        return runDfuMode(1, argv, transport, product);
    });
}

QString DfuHandOverTest::writePackage(const QByteArray &image, quint32 board)
{
    const QString path = m_dir->filePath(QStringLiteral("node.dfu"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(buildPackage(board, "Node", image));
    return path;
}

// Flashed and launched: the updater returns 1 and the IDE runs again.
void DfuHandOverTest::flashedThenBackToTheIde()
{
    SimUsbBootloaderConfig config;
    config.product = L"IO DFU";
    SimUsbBootloader sim(config);
    const QByteArray image = patternImage(700);
    m_dialogs.chooseFile(writePackage(image, config.board)); // "Select DFU File"
    m_dialogs.answer(QMessageBox::Yes);                       // "Update firmware to Node?"
    bool picked = false, launched = false;
    g_updaterUser = [&](HIDDfu *window) {
        if (!picked && window->controlWidget->isEnabled()) {
            picked = true;
            QTest::mouseDClick(window->dfuDropArea, Qt::LeftButton);
        }
        if (picked && !launched && window->dfuLog->toPlainText().contains("Press 'Launch'")) {
            launched = true;
            window->launchTool->click();
        }
    };
    QList<int> modes;
    QCOMPARE(runFromTheIde(&modes), 0);
    QCOMPARE(modes, (QList<int>{RunIde, RunDfu, RunIde}));
    QVERIFY(launched);
    QCOMPARE(m_dialogs.texts().mid(1), QStringList{"Update firmware to Node?"});
    QCOMPARE(m_dialogs.unexpectedCount(), 0);
    QCOMPARE(sim.flash(), imageAlone(image, int(sim.flashSize())));
    QCOMPARE(sim.controls(), QList<quint8>{0x05});
}

// A failed flash runs the updater again, with the same hand-over; the second
// flash lands whole and the IDE comes back after the launch.
void DfuHandOverTest::failedFlashRunsTheUpdaterAgain()
{
    SimUsbBootloaderConfig config;
    config.product = L"IO DFU";
    config.errorAtBlock = 1; // the first flash's second block
    SimUsbBootloader sim(config);
    const QByteArray image = patternImage(700);
    const QString package = writePackage(image, config.board);
    m_dialogs.chooseFile(package);
    m_dialogs.answer(QMessageBox::Yes);
    m_dialogs.answer(QMessageBox::Ok); // the failure
    m_dialogs.chooseFile(package);
    m_dialogs.answer(QMessageBox::Yes);
    int windows = 0;
    bool launched = false;
    QPointer<HIDDfu> seen; // each pass deletes its window
    bool picked = false;
    g_updaterUser = [&](HIDDfu *window) {
        if (window != seen) {
            seen = window;
            ++windows;
            picked = false;
        }
        if (!picked && window->controlWidget->isEnabled()) {
            picked = true;
            QTest::mouseDClick(window->dfuDropArea, Qt::LeftButton);
        }
        if (windows == 2 && picked && !launched && window->dfuLog->toPlainText().contains("Press 'Launch'")) {
            launched = true;
            window->launchTool->click();
        }
    };
    QList<int> modes;
    QCOMPARE(runFromTheIde(&modes), 0);
    QCOMPARE(modes, (QList<int>{RunIde, RunDfu, RunDfu, RunIde}));
    QVERIFY(launched);
    QCOMPARE(m_dialogs.unexpectedCount(), 0);
    QCOMPARE(sim.eraseCount(), 2);
    QCOMPARE(sim.flash(), imageAlone(image, int(sim.flashSize())));
    QCOMPARE(sim.controls(), QList<quint8>{0x05});
}

QTEST_APPLESS_MAIN(DfuHandOverTest)
#include "tst_dfuhandover.moc"
