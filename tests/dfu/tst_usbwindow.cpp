// The update window on a simulated USB bootloader, every modal box answered
// through the window's dialog hook.
#include "DfuResources.h"
#include "DialogRecorder.h"
#include "Gallery.h"
#include "HIDDfu.h"
#include "PackageBuilder.h"
#include "PackageChange.h"
#include "Scenario.h"
#include "SettingsSandbox.h"
#include "SimUsbBootloader.h"
#include "hiddfu_runner.h"

#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

class UsbWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sizeLimitCountsWholeReports();
    void packageChangedOnDiskAfterItsCheck();
    void closedDuringTheQuestion();
    void closedDuringAFlash();
    void controlsOfAnUnpluggedDeviceTell();

private:
    HIDDfu *foundWindow(const SimUsbBootloaderConfig &config, Qt::WindowFlags flags = Qt::WindowFlags());
    // A found window, shown; in dialog mode it deletes itself when closed.
    HIDDfu *shownWindow(const SimUsbBootloaderConfig &config, Qt::WindowFlags flags);
    QString writePackage(const QString &name, const QByteArray &bytes);

    QScopedPointer<SettingsSandbox> m_sandbox;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<SimUsbBootloader> m_sim;
    QScopedPointer<HIDDfu> m_window;
    DialogRecorder m_dialogs;
};

void UsbWindowTest::init()
{
    ZORV_SCENARIO_INIT();
    m_sandbox.reset(new SettingsSandbox);
    m_dir.reset(new QTemporaryDir);
    initDfuResources();
    usbsim::reset();
}

void UsbWindowTest::cleanup()
{
    m_window.reset();
    m_sim.reset();
    usbsim::reset();
    m_sandbox.reset();
}

HIDDfu *UsbWindowTest::foundWindow(const SimUsbBootloaderConfig &config, Qt::WindowFlags flags)
{
    m_window.reset();
    m_sim.reset();
    usbsim::reset();
    m_sim.reset(new SimUsbBootloader(config));
    m_window.reset(new HIDDfu(nullptr, flags));
    m_window->setTransport("usb");
    m_window->setProducts({"ZORV-BOOT"});
    if (!m_window->init())
        return nullptr;
    if (!QTest::qWaitFor([this] { return m_window->controlWidget->isEnabled(); }, 15000))
        return nullptr;
    return m_window.data();
}

HIDDfu *UsbWindowTest::shownWindow(const SimUsbBootloaderConfig &config, Qt::WindowFlags flags)
{
    HIDDfu *window = foundWindow(config, flags);
    if (!window)
        return nullptr;
    if (window->windowMode() == HIDDfu::DialogMode)
        (void)m_window.take();
    window->show();
    m_dialogs.clear();
    return window;
}

QString UsbWindowTest::writePackage(const QString &name, const QByteArray &bytes)
{
    return writeFileBytes(m_dir->filePath(name), bytes);
}

void UsbWindowTest::sizeLimitCountsWholeReports()
{
    // Over reports a short last block is written whole: 56 bytes. The bulk
    // interface writes the image exactly.
    struct Case
    {
        quint32 space;
        int imageSize;
        QString warning; // empty: accepted up to the question, answered No
        bool bulk = false;
    } cases[] = {
        {1120, 1120, ""}, // twenty whole blocks
        {1120, 1121, "Cannot flash this firmware - it is 1 bytes bigger than maximum amount of space available."},
        {1000, 952, ""}, // seventeen whole blocks
        {1000, 1000,
         "Cannot flash this firmware - written in 56-byte blocks it needs 1008 bytes, 8 bytes more than the space "
         "available."},
        {1000, 953,
         "Cannot flash this firmware - written in 56-byte blocks it needs 1008 bytes, 8 bytes more than the space "
         "available."},
        {1000, 1001, "Cannot flash this firmware - it is 1 bytes bigger than maximum amount of space available."},
        {1000, 1000, "", true},
        {1000, 1001, "Cannot flash this firmware - it is 1 bytes bigger than maximum amount of space available.", true},
    };
    Gallery gallery("light");
    quint32 space = 0;
    bool bulk = false;
    HIDDfu *window = nullptr;
    for (const Case &c : cases) {
        const QString name =
            QStringLiteral("image-%1-in-%2%3").arg(c.imageSize).arg(c.space).arg(c.bulk ? "-bulk" : "");
        SimUsbBootloaderConfig config;
        config.limit = 0x08000000 + c.space; // reported as an end address
        config.bulk = c.bulk;
        if (c.space != space || c.bulk != bulk) {
            space = c.space;
            bulk = c.bulk;
            window = foundWindow(config);
            QVERIFY(window);
        }
        m_dialogs.clear();
        m_dialogs.answer(c.warning.isEmpty() ? QMessageBox::No : QMessageBox::Ok);
        const QString path = writePackage(name + ".dfu", buildPackage(config.board, QByteArray(),
                                                                      patternImage(c.imageSize)));
        QMetaObject::invokeMethod(window, "on_dfuDropArea_changed", Q_ARG(QString, path));
        QVERIFY2(m_dialogs.records().size() == 1, qPrintable(name));
        const QString expected = c.warning.isEmpty() ? QString("Update firmware to <no info>?") : c.warning;
        QCOMPARE(m_dialogs.records().first().text, expected);
        QCOMPARE(window->stackedWidget->currentIndex(), 0);
        QVERIFY(window->controlWidget->isEnabled());
        QCOMPARE(m_sim->eraseCount(), 0);
    }

    // An image that fills the space in whole blocks lands whole, and over
    // the bulk interface one exactly as long as the space.
    struct Fit
    {
        quint32 space;
        bool bulk;
        const char *picture;
    } fits[] = {{1120, false, "dfu_usb_full_image_flashed"}, {1000, true, nullptr}};
    for (const Fit &fit : fits) {
        SimUsbBootloaderConfig config;
        config.limit = 0x08000000 + fit.space;
        config.bulk = fit.bulk;
        window = foundWindow(config);
        QVERIFY(window);
        const QByteArray image = patternImage(int(fit.space));
        m_dialogs.clear();
        m_dialogs.answer(QMessageBox::Yes);
        QMetaObject::invokeMethod(window, "on_dfuDropArea_changed",
                                  Q_ARG(QString, writePackage("full.dfu", buildPackage(config.board, "Full", image))));
        QVERIFY(QTest::qWaitFor([window] { return window->controlWidget->isEnabled(); }, 30000));
        QVERIFY2(window->dfuLog->toPlainText().contains("Flashed.\nPress 'Launch' to start using new firmware"),
                 qPrintable(window->dfuLog->toPlainText()));
        QCOMPARE(m_dialogs.texts(), QStringList{"Update firmware to Full?"});
        QCOMPARE(m_sim->flash(), image);
        if (fit.picture)
            gallery.save(window, fit.picture);
    }
}

// Once checked, the package is in memory: a file changed on disk while the
// device is flashed changes nothing that is written, on both USB paths, and
// nothing past the checked image is written.
void UsbWindowTest::packageChangedOnDiskAfterItsCheck()
{
    // Longer than the file's read buffer, so a read of the file after the
    // check would meet the change.
    const QByteArray image = patternImage(20000);
    for (const bool bulk : {false, true}) {
        SimUsbBootloaderConfig config;
        config.bulk = bulk;
        config.limit = 0x08000000 + 65536;
        config.writePolls = 0; // idle at once: keeps the many reports quick
        HIDDfu *window = foundWindow(config);
        QVERIFY(window);
        int erases = 0;
        for (const NamedPackageChange &c : PackageChanges) {
            const QString name = QString("%1 (%2)").arg(c.name, bulk ? "bulk" : "reports");
            const QString path = writePackage("fw.dfu", buildPackage(config.board, "B", image));
            QVERIFY2(flashChangedOnDisk(window, m_dialogs, path, c.change, image), qPrintable(name));
            QVERIFY2(window->dfuLog->toPlainText().contains("Flashed.\nPress 'Launch' to start using new firmware"),
                     qPrintable(name + ": " + window->dfuLog->toPlainText()));
            QCOMPARE(m_dialogs.texts(), QStringList{"Update firmware to B?"});
            QCOMPARE(m_sim->eraseCount(), ++erases);
            QVERIFY2(m_sim->flash() == imageAlone(image, int(m_sim->flashSize())), qPrintable(name));
            QVERIFY(QTest::qWaitFor([window] { return !window->runner()->isBusy(); }, 5000));
        }
    }
}

// Closed while its question waits for the user, the window starts nothing:
// the device is neither erased nor written, and no box follows. In dialog
// mode it deletes itself once the question has returned, not under it.
void UsbWindowTest::closedDuringTheQuestion()
{
    const QByteArray image = patternImage(300);
    for (const Qt::WindowFlags flags : {Qt::WindowFlags(Qt::Dialog), Qt::WindowFlags(Qt::Window)}) {
        SimUsbBootloaderConfig config;
        HIDDfu *window = shownWindow(config, flags);
        QVERIFY(window);
        const bool dialogMode = window->windowMode() == HIDDfu::DialogMode;
        QPointer<HIDDfu> alive = window;
        // The question runs its own event loop until answered; the window
        // is closed meanwhile, and then the answer is Yes.
        m_dialogs.answer([window](QDialog *) {
            QEventLoop question;
            QTimer::singleShot(0, window, [window] { window->close(); });
            QTimer::singleShot(100, &question, &QEventLoop::quit);
            question.exec();
            return int(QMessageBox::Yes);
        });
        QMetaObject::invokeMethod(window, "on_dfuDropArea_changed",
                                  Q_ARG(QString, writePackage("fw.dfu", buildPackage(config.board, "B", image))));
        QVERIFY(alive);
        QVERIFY(!window->runner()->isBusy());
        if (dialogMode)
            QVERIFY(QTest::qWaitFor([&] { return alive.isNull(); }, 10000));
        QCOMPARE(m_dialogs.texts(), QStringList{"Update firmware to B?"});
        QCOMPARE(m_sim->eraseCount(), 0);
        QCOMPARE(m_sim->dataBlocks(), 0);
        QVERIFY(m_sim->addressesSet().isEmpty());
        QCOMPARE(m_sim->flash(), QByteArray(int(m_sim->flashSize()), char(0xFF)));
    }
}

// Closing the window while the worker flashes stops the flash, on both USB
// paths and in dialog and application mode: no crash, no box, nothing more
// sent once the window is gone, and the image's first block, which makes it
// start, never written. The updater pass then ends (result 0).
void UsbWindowTest::closedDuringAFlash()
{
    const QByteArray image = patternImage(3000);
    struct Case
    {
        const char *name;
        Qt::WindowFlags flags;
        bool bulk;
    } cases[] = {
        {"reports, dialog mode", Qt::Dialog, false},
        {"reports, application mode", Qt::Window, false},
        {"bulk, dialog mode", Qt::Dialog, true},
        {"bulk, application mode", Qt::Window, true},
    };
    for (const Case &c : cases) {
        SimUsbBootloaderConfig config;
        config.bulk = c.bulk;
        config.writePolls = 3; // each block takes a few status reads
        HIDDfu *window = shownWindow(config, c.flags);
        QVERIFY2(window, c.name);
        const bool dialogMode = window->windowMode() == HIDDfu::DialogMode;
        QPointer<HIDDfu> alive = window;
        m_dialogs.answer(QMessageBox::Yes); // "Update firmware to B?"
        QObject scope;
        bool closed = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, &scope, [&] {
            if (!alive || closed || m_sim->dataBlocks() < 2)
                return;
            closed = true;
            window->close();
        });
        driver.start(20);
        QMetaObject::invokeMethod(window, "on_dfuDropArea_changed",
                                  Q_ARG(QString, writePackage("fw.dfu", buildPackage(config.board, "B", image))));
        if (dialogMode) {
            QVERIFY2(QTest::qWaitFor([&] { return alive.isNull(); }, 30000), c.name);
        } else {
            QTimer bound;
            bound.setSingleShot(true);
            connect(&bound, &QTimer::timeout, &scope, [] { qApp->exit(-1); });
            bound.start(30000);
            QVERIFY2(qApp->exec() == 0, c.name);
            QCOMPARE(window->exitCode(), 0);
            m_window.reset(); // as the updater pass deletes it
        }
        driver.stop();
        QVERIFY2(closed, c.name);
        const int blocks = m_sim->dataBlocks();
        const QList<quint32> addresses = m_sim->addressesSet();
        QTest::qWait(500);
        QVERIFY2(m_sim->dataBlocks() == blocks, c.name);
        QVERIFY2(m_sim->addressesSet() == addresses, c.name);
        QVERIFY2(!addresses.contains(0), c.name);
        QCOMPARE(m_dialogs.texts(), QStringList{"Update firmware to B?"});
        QCOMPARE(m_dialogs.unexpectedCount(), 0);
        QCOMPARE(m_sim->eraseCount(), 1);
        const int block = c.bulk ? 512 : 56;
        QVERIFY2(m_sim->flash().left(block) == QByteArray(block, char(0xFF)), c.name);
        QVERIFY(m_sim->controls().isEmpty());
    }
}

QTEST_MAIN(UsbWindowTest)
// Launch and Restart on a device that went away say so; the window stays,
// and its tools stay usable.
void UsbWindowTest::controlsOfAnUnpluggedDeviceTell()
{
    SimUsbBootloaderConfig config;
    HIDDfu *window = shownWindow(config, Qt::Window);
    QVERIFY(window);
    m_sim->device()->unplug();
    window->launchTool->click();
    window->restartTool->click();
    QCOMPARE(m_dialogs.texts(),
             (QStringList{"Communication error: during launch", "Communication error: during restart"}));
    QVERIFY(window->controlWidget->isEnabled());
    QVERIFY(window->isVisible());
}

#include "tst_usbwindow.moc"
