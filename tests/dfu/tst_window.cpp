// The update window on an RS485 line: a socat pty pair with a simulated
// bootloader on the far end, every modal box answered through the window's
// dialog hook, pictures of each state in the light and the dark look.
#include "DarkMode.h"
#include "DfuResources.h"
#include "DialogRecorder.h"
#include "DropArea.h"
#include "Gallery.h"
#include "HIDDfu.h"
#include "PackageBuilder.h"
#include "PackageChange.h"
#include "PtyPair.h"
#include "QMaterialIcon.h"
#include "Scenario.h"
#include "SettingsSandbox.h"
#include "SimRs485Bootloader.h"
#include "SystemTheme.h"
#include "hiddfu_runner.h"
#include "hiddfu_worker.h"

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A text of the window in the language the test runs in: the scenarios that
// take pictures also run with the Russian catalogue installed.
QString windowText(const char *source)
{
    return QCoreApplication::translate("HIDDfu", source);
}

} // namespace

class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void flashAndLaunchLight() { flashAndLaunch(false); }
    void flashAndLaunchDark() { flashAndLaunch(true); }
    void discoveryIgnoresBroadcastClaimAndRestarts();
    void packagesRefusedBeforeErase();
    void failedFlashRunsTheUpdaterAgain();
    void silentLineGivesUp();
    void cancelledSearchGivesUp();
    void bootloaderTextSuffixes();
    void storageErase();
    void storageEraseAborted();
    void longEraseResultInSightLight() { longEraseResultInSight(false); }
    void longEraseResultInSightDark() { longEraseResultInSight(true); }
    void scrolledUpLogStaysPut();
    void repliesFromAnotherDeviceIgnored();
    void discoveryTakesWholeRepliesWithinItsWindow();
    void badTransportsRefused();
    void packageChangedOnDiskAfterItsCheck();
    void imageLongerThanTheWindowTakesRefused();
    void closedDuringAWaitInDialogMode() { closedDuringAWait(Qt::Dialog); }
    void closedDuringAWaitInApplicationMode() { closedDuringAWait(Qt::Window); }
    void closedDuringAFlashInDialogMode() { closedDuringAFlash(Qt::Dialog); }
    void refusedChoiceThenAGoodDrop();
    void packageThatIsNoRegularFileRefused();
    void packageHandedOverWhileAFlashRuns();
    void closedDuringAFlashInApplicationMode() { closedDuringAFlash(Qt::Window); }

private:
    void closedDuringAWait(Qt::WindowFlags flags);
    void closedDuringAFlash(Qt::WindowFlags flags);
    void flashAndLaunch(bool dark);
    void longEraseResultInSight(bool dark);
    int waitTicks(HIDDfu *window, int ticks);
    void setLook(bool dark);
    HIDDfu *makeWindow(Qt::WindowFlags flags, int address);
    bool waitFound(HIDDfu *window, int ms = 15000);
    QString writePackage(const QString &name, const QByteArray &bytes);
    void startBootloader(const SimRs485Bootloader::Config &config = SimRs485Bootloader::Config());
    int runApplication(int boundMs = 60000);
    void snap(QWidget *widget, const QString &name);

    QScopedPointer<SettingsSandbox> m_sandbox;
    QScopedPointer<PtyPair> m_pair;
    QScopedPointer<SimRs485Bootloader> m_sim;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<Gallery> m_gallery;
    DialogRecorder m_dialogs;
    QList<HIDDfu *> m_windows;
};

void WindowTest::init()
{
    ZORV_SCENARIO_INIT();
    m_sandbox.reset(new SettingsSandbox);
    m_pair.reset(new PtyPair);
    if (!m_pair->failure().isEmpty())
        QSKIP(qPrintable(m_pair->failure()));
    m_dir.reset(new QTemporaryDir);
    initDfuResources();
}

void WindowTest::cleanup()
{
    qDeleteAll(m_windows);
    m_windows.clear();
    m_sim.reset();
    m_pair.reset();
    m_sandbox.reset();
}

void WindowTest::setLook(bool dark)
{
    SystemTheme::setQuery([dark] { return dark; });
    setupDarkMode(nullptr, "DarkMode");
    QMaterialIcon::instance()->setDarkMode(isDarkMode());
    m_gallery.reset(new Gallery(dark ? "dark" : "light"));
}

void WindowTest::snap(QWidget *widget, const QString &name)
{
    if (!m_gallery)
        return;
    const QString path = m_gallery->save(widget, QStringLiteral("dfu_") + name);
    QVERIFY2(!path.isEmpty(), qPrintable(name));
}

void WindowTest::startBootloader(const SimRs485Bootloader::Config &config)
{
    m_sim.reset(new SimRs485Bootloader(m_pair->peerPath(), config));
    QVERIFY(m_sim->isOpen());
}

HIDDfu *WindowTest::makeWindow(Qt::WindowFlags flags, int address)
{
    auto *window = new HIDDfu(nullptr, flags);
    m_windows.append(window);
    window->setTransport("RS485");
    window->setMedium(m_pair->devicePath());
    window->setBaudrate(0); // becomes 115200
    window->setAddress(address);
    return window;
}

bool WindowTest::waitFound(HIDDfu *window, int ms)
{
    return QTest::qWaitFor([window] { return window->controlWidget->isEnabled(); }, ms);
}

QString WindowTest::writePackage(const QString &name, const QByteArray &bytes)
{
    return writeFileBytes(m_dir->filePath(name), bytes);
}

int WindowTest::runApplication(int boundMs)
{
    QTimer bound;
    bound.setSingleShot(true);
    bool timedOut = false;
    connect(&bound, &QTimer::timeout, [&] {
        timedOut = true;
        qApp->exit(-1);
    });
    bound.start(boundMs);
    const int code = qApp->exec();
    return timedOut ? -1 : code;
}

void WindowTest::flashAndLaunch(bool dark)
{
    setLook(dark);
    SimRs485Bootloader::Config config;
    startBootloader(config);
    const QByteArray image = patternImage(1500);
    const QString package = writePackage("board.dfu", buildPackage(config.board, "Zorv <b>Node</b>", image));

    HIDDfu *window = makeWindow(Qt::Window, config.address);
    QCOMPARE(window->windowMode(), HIDDfu::ApplicationMode);
    m_dialogs.answer(QMessageBox::Yes); // "Update firmware to ...?"
    QList<int> progress;
    connect(window->progressBar, &QProgressBar::valueChanged, [&](int v) { progress << v; });
    QVERIFY(window->init());
    window->show();

    // Any turn off the way below ends the run at once and names it; the
    // window's log and boxes then tell what happened.
    QString failure;
    QObject scope; // the watchers below end with this run
    auto fail = [&](const QString &why) {
        if (failure.isEmpty()) {
            failure = why;
            qApp->exit(-2);
        }
    };
    bool searching = false, found = false, flashing = false, done = false;
    connect(window, &HIDDfu::finished, &scope, [&] {
        if (!done)
            fail("the window ended before the update was done");
    });
    // Launch is pressed at the first moment a user could: as soon as the
    // window has shown the result, while the worker may still be ending.
    connect(window->runner(), &hiddfu_runner::error, &scope, [&](int result, const QVariant &param) {
        if (result == hiddfu_worker::LogLine)
            return;
        if (result != hiddfu_worker::Success) {
            fail(QString("the update failed with result %1 (%2)").arg(result).arg(param.toString()));
            return;
        }
        if (!window->dfuLog->toPlainText().contains("Press 'Launch'")) {
            fail("the update ended without asking for Launch");
            return;
        }
        done = true;
        // Pressed before the picture, which lets events through.
        window->launchTool->click();
        if (window->controlWidget->isEnabled())
            fail("Launch did nothing");
        snap(window, "done");
    });
    // Drives the window as a user would up to the result: waits for each
    // state, takes its picture, drops the package once the device is found.
    QTimer driver;
    connect(&driver, &QTimer::timeout, [&] {
        if (!searching) {
            searching = true;
            snap(window, "searching");
        }
        if (!found && window->controlWidget->isEnabled()) {
            if (window->statusBar->text() != QLatin1String(config.text)) {
                fail(QString("the device was found with the status text \"%1\"").arg(window->statusBar->text()));
                return;
            }
            found = true;
            snap(window, "found");
            // As a drop of the package does.
            emit window->dfuDropArea->changed(package);
            return;
        }
        // Once dropped, the tools come back only with the result.
        if (found && !done && window->controlWidget->isEnabled()) {
            fail("the package was not flashed");
            return;
        }
        if (!flashing && window->progressBar->value() > 0 && window->progressBar->value() < 100) {
            flashing = true;
            snap(window, "flashing");
        }
    });
    driver.start(20);
    // Well inside the test's own time limit, so a run that stalls still says where.
    const int code = runApplication(30000);
    driver.stop();
    const QString story = QString("; the window's log:\n%1\nits boxes: %2")
                              .arg(window->dfuLog->toPlainText(), m_dialogs.texts().join(" | "));
    QVERIFY2(failure.isEmpty(), qPrintable(failure + story));
    QVERIFY2(code != -1, qPrintable("the window did not end within 30 s" + story));

    QCOMPARE(code, 0);
    QCOMPARE(window->exitCode(), 1); // back to the IDE
    QVERIFY(found && done);
    QCOMPARE(m_dialogs.texts(), QStringList{windowText("Update firmware to %1?").arg("Zorv <b>Node</b>")});
    QCOMPARE(window->infoLabel->text(), QString("0x21:zorv-node"));
    QCOMPARE(m_sim->flash().left(image.size()), image);
    QCOMPARE(m_sim->controls(), QList<quint8>{0x05});
    // The board name is shown as text, never as markup.
    QVERIFY(window->dfuLog->toPlainText().contains(windowText("Opened firmware file %1").arg("Zorv <b>Node</b>")));
    QVERIFY(window->dfuLog->toPlainText().contains("Flashed.\nPress 'Launch' to start using new firmware"));
    // The bar moved through the image and ended full before it was hidden.
    QVERIFY(progress.size() >= 4);
    QCOMPARE(progress.last(), 100);
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QVERIFY(!window->controlWidget->isEnabled());
}

void WindowTest::discoveryIgnoresBroadcastClaimAndRestarts()
{
    SimRs485Bootloader::Config config;
    config.bogusBroadcastReply = true;
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::Window, -1);
    window->setBaudrate(921600); // keeps the listening window short: 5 ms x 256
    QVERIFY(window->init());
    bool pressed = false;
    QTimer driver;
    connect(&driver, &QTimer::timeout, [&] {
        if (!pressed && window->controlWidget->isEnabled()) {
            pressed = true;
            window->restartTool->click();
        }
    });
    driver.start(20);
    runApplication();
    QVERIFY(pressed);
    QCOMPARE(window->infoLabel->text(), QString("0x21:zorv-node"));
    QCOMPARE(window->exitCode(), 2); // the updater runs again
    QCOMPARE(m_sim->controls(), QList<quint8>{0x04});
    QVERIFY(m_dialogs.records().isEmpty());
    QCOMPARE(m_sim->received().first(), QByteArray(1, 0x06));
}

void WindowTest::packagesRefusedBeforeErase()
{
    setLook(false);
    SimRs485Bootloader::Config config;
    config.limit = 1000;
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::WindowFlags(), config.address);
    QCOMPARE(window->windowMode(), HIDDfu::EmbeddedMode);
    QVERIFY(window->init());
    QVERIFY(waitFound(window));
    snap(window, "refusal_start");

    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString warning; // empty: accepted up to the question, answered No
    } cases[] = {
        {"short.dfu", QByteArray(15, 'x'), windowText("Firmware package is invalid")},
        {"magic.dfu", buildPackage(config.board, "n", "1234", 0xF0104242),
         windowText("%1 is not a firmware package").arg("magic.dfu")},
        {"other.dfu", buildPackage(config.board + 1, "n", "1234"),
         windowText("Incompatible hardware detected.\n%1 firmware package is designed for a different board")
             .arg("other.dfu")},
        {"empty.dfu", buildPackage(config.board, "n", QByteArray()), windowText("Firmware package is invalid")},
        {"big.dfu", buildPackage(config.board, "n", patternImage(1001)),
         windowText("Cannot flash this firmware - it is %1 bytes bigger than maximum amount of space available.")
             .arg(1)},
        {"huge-name.dfu", le32Bytes(0x424210F0) + le32Bytes(config.board) + le32Bytes(0xFFFFFFFF) + "QUJD",
         windowText("Firmware package is invalid")},
        {"exact.dfu", buildPackage(config.board, QByteArray(), patternImage(1000)), ""},
    };
    for (const Case &c : cases) {
        m_dialogs.clear();
        if (c.warning.isEmpty())
            m_dialogs.answer(QMessageBox::No);
        else
            m_dialogs.answer(QMessageBox::Ok);
        const QString path = writePackage(c.name, c.bytes);
        QMetaObject::invokeMethod(window, "on_dfuDropArea_changed", Q_ARG(QString, path));
        QCOMPARE(m_dialogs.records().size(), 1);
        const QString expected =
            c.warning.isEmpty() ? windowText("Update firmware to %1?").arg("<no info>") : c.warning;
        QCOMPARE(m_dialogs.records().first().text, expected);
        QCOMPARE(m_dialogs.records().first().title, windowText("Firmware Update"));
        QCOMPARE(window->stackedWidget->currentIndex(), 0);
        QVERIFY(window->controlWidget->isEnabled());
        if (QByteArray(c.name) == "other.dfu")
            snap(window, "refused_other_board");
    }
    // Nothing was erased or written for any of them.
    QCOMPARE(m_sim->eraseCount(), 0);
    QCOMPARE(m_sim->dataMessages(), 0);
    QCOMPARE(window->exitCode(), 0);
}

void WindowTest::failedFlashRunsTheUpdaterAgain()
{
    setLook(true);
    SimRs485Bootloader::Config config;
    config.errorAtBlock = 2;
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::Window, config.address);
    window->setFile(writePackage("fw.dfu", buildPackage(config.board, "B", patternImage(2000))));
    m_dialogs.answer(QMessageBox::Yes);
    // The failure box: a picture of the window behind it, then Ok.
    m_dialogs.answer([this, window](QDialog *) {
        snap(window, "failed");
        return int(QMessageBox::Ok);
    });
    QSignalSpy finished(window, &HIDDfu::finished);
    QVERIFY(window->init());
    runApplication();
    QCOMPARE(window->exitCode(), 2);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_dialogs.texts(), QStringList({"Update firmware to B?",
                                             "Error flasing new firmware. Internal error:\n"
                                             "flashing at 25. internal error write to non-erased area"}));
    // The device stays in its bootloader: no start command went out.
    QVERIFY(m_sim->controls().isEmpty());
}

void WindowTest::silentLineGivesUp()
{
    SimRs485Bootloader::Config config;
    config.silent = true;
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::Window, config.address);
    m_dialogs.answer(QMessageBox::Ok);
    QSignalSpy finished(window, &HIDDfu::finished);
    QVERIFY(window->init());
    QCOMPARE(runApplication(), 0);
    QCOMPARE(window->exitCode(), 0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_dialogs.texts(), QStringList{"No DFU capable USB device available"});
    // Ten tries, each one discovery message.
    QCOMPARE(m_sim->received().size(), 10);
}

void WindowTest::cancelledSearchGivesUp()
{
    SimRs485Bootloader::Config config;
    config.silent = true;
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::Window, config.address);
    m_dialogs.answer(QMessageBox::Ok);
    QVERIFY(window->init());
    bool cancelled = false;
    QTimer driver;
    connect(&driver, &QTimer::timeout, [&] {
        auto *search = window->findChild<QProgressDialog *>();
        if (!cancelled && search && search->value() >= 1) {
            cancelled = true;
            QCOMPARE(search->labelText(), QString("Search DFU Devices"));
            search->cancel();
        }
    });
    driver.start(20);
    QCOMPARE(runApplication(), 0);
    QVERIFY(cancelled);
    QCOMPARE(window->exitCode(), 0);
    QCOMPARE(m_dialogs.texts(), QStringList{"No DFU capable USB device available"});
    QVERIFY(m_sim->received().size() < 10);
}

void WindowTest::bootloaderTextSuffixes()
{
    struct Case
    {
        QByteArray text;
        QString shown;
        bool storage;
    } cases[] = {
        {"BL 2.0 E", "BL 2.0", false},
        {"BL 2.0 S", "BL 2.0 S", true},
        {"BL 2.0 S E", "BL 2.0 S", false},
        {"<i>BL</i>", "<i>BL</i>", false},
    };
    for (const Case &c : cases) {
        SimRs485Bootloader::Config config;
        config.text = c.text;
        startBootloader(config);
        HIDDfu *window = makeWindow(Qt::WindowFlags(), config.address);
        QVERIFY(window->init());
        QVERIFY(waitFound(window));
        QCOMPARE(window->statusBar->text(), c.shown);
        QCOMPARE(window->statusBar->textFormat(), Qt::PlainText);
        QCOMPARE(!window->eepromTool->isHidden(), c.storage);
        m_windows.removeAll(window);
        delete window;
        m_sim.reset();
    }
}

void WindowTest::storageErase()
{
    setLook(false);
    SimRs485Bootloader::Config config;
    config.text = "BL 2.0 S";
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::WindowFlags(), config.address);
    QVERIFY(window->init());
    QVERIFY(waitFound(window));
    QVERIFY(!window->eepromTool->isHidden());
    m_dialogs.answer(QMessageBox::No);
    window->eepromTool->click();
    QCOMPARE(m_sim->eraseCount(), 0);
    m_dialogs.answer(QMessageBox::Yes);
    window->eepromTool->click();
    QVERIFY(QTest::qWaitFor([&] { return window->controlWidget->isEnabled(); }, 15000));
    QCOMPARE(m_sim->eraseCount(), 1);
    // The log tells what was done: no firmware was flashed.
    const QString log = window->dfuLog->toPlainText();
    QVERIFY2(log.startsWith(QCoreApplication::translate("hiddfu_uart_worker", "Erasing eeprom..."))
                 && log.endsWith("\n" + windowText("Storage erased") + "."),
             qPrintable(log));
    QVERIFY(!log.contains("Press 'Launch'"));
    QVERIFY(!log.contains("Flashed"));
    QCOMPARE(m_dialogs.texts(), QStringList({windowText("Erase EEPROM?"), windowText("Erase EEPROM?")}));
    QVERIFY(window->progressBar->isHidden());
    QVERIFY(window->abortButton->isHidden());
    snap(window, "storage_erased");
}

void WindowTest::storageEraseAborted()
{
    setLook(true);
    SimRs485Bootloader::Config config;
    config.text = "BL 2.0 S";
    config.busyForever = true; // an erase that outlasts the user's patience
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::Window, config.address);
    QSignalSpy finished(window, &HIDDfu::finished);
    QVERIFY(window->init());
    window->show();
    QVERIFY(waitFound(window));
    m_dialogs.answer(QMessageBox::Yes); // "Erase EEPROM?"
    window->eepromTool->click();
    QCOMPARE(window->stackedWidget->currentIndex(), 1);

    // While it erases, the window keeps showing so: a running bar, a row of
    // dots that moves on with every status poll, and the way out.
    auto dots = [window] { return window->dfuLog->document()->lastBlock().text(); };
    QVERIFY(QTest::qWaitFor([&] { return dots().size() >= 5; }, 15000));
    QVERIFY(window->progressBar->isVisible());
    QCOMPARE(window->progressBar->maximum(), 0); // a busy indicator
    QVERIFY(window->abortButton->isVisible() && window->abortButton->isEnabled());
    QCOMPARE(window->abortButton->text(), windowText("Abort"));
    QVERIFY(!window->controlWidget->isEnabled());
    const QString seen = dots();
    QVERIFY(QTest::qWaitFor([&] { return dots() != seen; }, 15000));
    QCOMPARE(dots(), QString(dots().size(), QLatin1Char('.')));
    snap(window, "storage_erasing");

    const QString abortedText =
        windowText("The storage erase was aborted. The device may go on erasing its storage for a while.");
    m_dialogs.answer(QMessageBox::Ok);
    window->abortButton->click();
    QVERIFY(!window->abortButton->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return m_dialogs.records().size() == 2; }, 15000));
    QCOMPARE(m_dialogs.texts().last(), abortedText);
    QVERIFY(window->dfuLog->toPlainText().endsWith(abortedText));
    snap(window, "storage_erase_aborted");

    // The window stays with the device: not a failure, no new pass.
    QVERIFY(QTest::qWaitFor([window] { return !window->runner()->isBusy(); }, 5000));
    QVERIFY(window->controlWidget->isEnabled());
    QVERIFY(window->abortButton->isHidden());
    QVERIFY(window->progressBar->isHidden());
    QCOMPARE(window->progressBar->maximum(), 100);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(window->exitCode(), 0);
    QCOMPARE(m_sim->eraseCount(), 1);
    // The line is usable again; the device says it is still busy.
    m_dialogs.answer(QMessageBox::Yes);
    m_dialogs.answer(QMessageBox::Ok);
    window->eepromTool->click();
    QCOMPARE(m_dialogs.texts().last(), windowText("The device is busy"));
    QCOMPARE(m_sim->eraseCount(), 1);
    // Nor is a dropped package flashed over the running erase.
    m_dialogs.answer(QMessageBox::Ok);
    const QString package = writePackage("fw.dfu", buildPackage(config.board, "B", patternImage(200)));
    QMetaObject::invokeMethod(window, "on_dfuDropArea_changed", Q_ARG(QString, package));
    QCOMPARE(m_dialogs.texts().last(), windowText("The device is busy"));
    QCOMPARE(window->stackedWidget->currentIndex(), 0);
    QVERIFY(window->controlWidget->isEnabled());
    QCOMPARE(m_sim->eraseCount(), 1);
    QCOMPARE(m_sim->dataMessages(), 0);
}

// The worker's waiting ticks of a long erase, many minutes' worth, as they
// reach the window; returns the longest last line of the log among them.
int WindowTest::waitTicks(HIDDfu *window, int ticks)
{
    int longest = 0;
    for (int i = 0; i < ticks; ++i) {
        emit window->runner()->progress(-1);
        longest = qMax(longest, window->dfuLog->document()->lastBlock().length() - 1);
    }
    return longest;
}

// After an erase of half an hour the result is in sight: the log shows its
// end, and its text is no longer than after a short erase. A flash, then an
// erase of the storage, in a window whose log shows three lines.
void WindowTest::longEraseResultInSight(bool dark)
{
    setLook(dark);
    SimRs485Bootloader::Config config;
    config.text = "BL 2.0 S";
    config.erasePolls = 20; // the erase is still under way while the ticks arrive
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::WindowFlags(), config.address);
    window->resize(window->minimumSizeHint());
    window->show();
    QVERIFY(window->init());
    QVERIFY(waitFound(window));
    QTextBrowser *log = window->dfuLog;
    // Where the log's end is in sight, with the scroll bar at its end.
    auto endInSight = [log] {
        QTextCursor end(log->document());
        end.movePosition(QTextCursor::End);
        return log->viewport()->rect().contains(log->cursorRect(end)) &&
            log->verticalScrollBar()->value() == log->verticalScrollBar()->maximum();
    };

    struct Step
    {
        const char *name;
        bool storage;
        QString started; // the worker's line before its waiting ticks
        QString result;  // the last line of the log
    } steps[] = {
        {"flash", false, QCoreApplication::translate("hiddfu_uart_worker", "Erasing..."),
         QString("Flashed.") + QChar(QChar::LineSeparator) + "Press 'Launch' to start using new firmware"},
        {"storage", true, QCoreApplication::translate("hiddfu_uart_worker", "Erasing eeprom..."),
         windowText("Storage erased") + "."},
    };
    for (const Step &step : steps) {
        m_dialogs.clear();
        m_dialogs.answer(QMessageBox::Yes);
        if (step.storage) {
            window->eepromTool->click();
        } else {
            const QString package = writePackage("fw.dfu", buildPackage(config.board, "Node", patternImage(600)));
            QMetaObject::invokeMethod(window, "on_dfuDropArea_changed", Q_ARG(QString, package));
        }
        QCOMPARE(m_dialogs.records().size(), 1);
        QVERIFY2(QTest::qWaitFor([&] { return log->toPlainText().contains(step.started); }, 15000), step.name);
        // While it waits, only a short row of dots stands for all those ticks.
        QCOMPARE(waitTicks(window, 18000), int(HIDDfu::WaitRowDots));
        const QString row = log->document()->lastBlock().text();
        QVERIFY2(!row.isEmpty() && row.size() <= HIDDfu::WaitRowDots && row.count(QLatin1Char('.')) == row.size(),
                 qPrintable(row.left(100)));
        QVERIFY2(log->toPlainText().size() < 250, qPrintable(log->toPlainText().left(300)));
        QVERIFY2(endInSight(), step.name);
        if (step.storage)
            snap(window, "long_storage_erase_waiting");

        QVERIFY2(QTest::qWaitFor([&] { return window->controlWidget->isEnabled(); }, 15000), step.name);
        QCOMPARE(log->document()->lastBlock().text(), step.result);
        QVERIFY2(log->verticalScrollBar()->maximum() > 0, "the log must be taller than its view");
        QVERIFY2(endInSight(), step.name);
        QVERIFY2(log->toPlainText().size() < 250, qPrintable(log->toPlainText().left(300)));
        // The wait's row gave way to the lines after it.
        QVERIFY2(!log->toPlainText().contains("\n."), qPrintable(log->toPlainText()));
        snap(window, step.storage ? "long_storage_erase" : "long_erase_flashed");
        if (!step.storage)
            QCOMPARE(m_sim->flash().left(600), patternImage(600));
        // The worker ends just after its result.
        QVERIFY(QTest::qWaitFor([window] { return !window->runner()->isBusy(); }, 5000));
    }
    QCOMPARE(m_sim->eraseCount(), 2);
}

// A user who scrolled the log up to read it is not pulled down by the
// waiting ticks nor by the result: here the lines of a flash, read while the
// storage is erased after it.
void WindowTest::scrolledUpLogStaysPut()
{
    SimRs485Bootloader::Config config;
    config.text = "BL 2.0 S";
    config.erasePolls = 20;
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::WindowFlags(), config.address);
    window->resize(window->minimumSizeHint()); // a log of three lines
    window->show();
    QVERIFY(window->init());
    QVERIFY(waitFound(window));
    m_dialogs.answer(QMessageBox::Yes); // "Update firmware to Node?"
    const QString package = writePackage("fw.dfu", buildPackage(config.board, "Node", patternImage(600)));
    QMetaObject::invokeMethod(window, "on_dfuDropArea_changed", Q_ARG(QString, package));
    QVERIFY(QTest::qWaitFor([&] { return window->controlWidget->isEnabled(); }, 15000));
    QCOMPARE(m_sim->flash().left(600), patternImage(600));
    QVERIFY(QTest::qWaitFor([window] { return !window->runner()->isBusy(); }, 5000));

    m_dialogs.answer(QMessageBox::Yes); // "Erase EEPROM?"
    window->eepromTool->click();
    const QString erasing = QCoreApplication::translate("hiddfu_uart_worker", "Erasing eeprom...");
    QTextBrowser *log = window->dfuLog;
    QVERIFY(QTest::qWaitFor([&] { return log->toPlainText().contains(erasing); }, 15000));
    waitTicks(window, 3);
    QScrollBar *scroll = log->verticalScrollBar();
    QVERIFY2(scroll->maximum() > log->fontMetrics().height() * 2, "the log must be taller than its view");
    QCOMPARE(scroll->value(), scroll->maximum()); // following so far
    scroll->setValue(0);
    waitTicks(window, 2000);
    QVERIFY(QTest::qWaitFor([&] { return window->controlWidget->isEnabled(); }, 15000));
    QCOMPARE(log->document()->lastBlock().text(), windowText("Storage erased") + ".");
    QCOMPARE(scroll->value(), 0);
    QCOMPARE(m_sim->eraseCount(), 2);
}

void WindowTest::repliesFromAnotherDeviceIgnored()
{
    // The bootloader's text comes from another address: not its text.
    SimRs485Bootloader::Config config;
    config.foreignReplies = QByteArray(1, 0x04);
    config.text = "BL 2.0 S";
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::WindowFlags(), config.address);
    QVERIFY(window->init());
    QVERIFY(waitFound(window));
    QCOMPARE(window->infoLabel->text(), QString("0x21:zorv-node"));
    QVERIFY(m_sim->received().contains(QByteArray(1, 0x04))); // it was asked and did answer
    QCOMPARE(window->statusBar->text(), QString());
    QVERIFY(window->eepromTool->isHidden());
    m_windows.removeAll(window);
    delete window;
    m_sim.reset();

    // A direct discovery answered from another address (a device that does
    // answer there): nobody is found at the address asked for.
    config = SimRs485Bootloader::Config();
    config.foreignReplies = QByteArray(1, 0x06);
    startBootloader(config);
    window = makeWindow(Qt::WindowFlags(), config.address);
    QSignalSpy finished(window, &HIDDfu::finished);
    m_dialogs.answer(QMessageBox::Ok);
    QVERIFY(window->init());
    QVERIFY(QTest::qWaitFor([&] { return finished.count() > 0 || window->controlWidget->isEnabled(); }, 30000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_dialogs.texts(), QStringList{"No DFU capable USB device available"});
    QVERIFY(!window->controlWidget->isEnabled());
    for (const QByteArray &request : m_sim->received())
        QCOMPARE(request, QByteArray(1, 0x06));
}

void WindowTest::discoveryTakesWholeRepliesWithinItsWindow()
{
    struct Case
    {
        const char *name;
        int address;
        int baud;
        int length;
        int delayMs;
        bool found;
    } cases[] = {
        // 921600 baud: one device's window is 5 ms, a broadcast listens 1280 ms.
        {"broadcast, 24-byte reply", -1, 921600, 24, 0, true},
        {"broadcast, 23-byte reply", -1, 921600, 23, 0, false},
        {"broadcast, 25-byte reply", -1, 921600, 25, 0, false},
        {"one address, any length", 0x21, 921600, 23, 0, true},
        // 460800 baud: 11 ms for one device, 2816 ms for a broadcast (the
        // line adds half a second to either); the device answers after a
        // second, well after one device's window.
        {"broadcast, slow reply", -1, 460800, 24, 1000, true},
    };
    for (const Case &c : cases) {
        SimRs485Bootloader::Config config;
        config.discoveryLength = c.length;
        config.discoveryDelayMs = c.delayMs;
        startBootloader(config);
        HIDDfu *window = makeWindow(Qt::WindowFlags(), c.address);
        window->setBaudrate(uint(c.baud));
        QSignalSpy finished(window, &HIDDfu::finished);
        m_dialogs.clear();
        m_dialogs.answer(QMessageBox::Ok);
        QVERIFY(window->init());
        // One try is enough either way: the search is cancelled after it.
        QTimer driver;
        connect(&driver, &QTimer::timeout, [window] {
            if (auto *search = window->findChild<QProgressDialog *>())
                if (search->value() >= 1)
                    search->cancel();
        });
        driver.start(20);
        QVERIFY2(QTest::qWaitFor([&] { return finished.count() > 0 || window->controlWidget->isEnabled(); },
                                 30000),
                 c.name);
        driver.stop();
        QVERIFY2(window->controlWidget->isEnabled() == c.found, c.name);
        if (c.found) {
            QCOMPARE(window->infoLabel->text(), QString("0x21:zorv-node"));
            // A broadcast finds it with its first discovery, in its own window.
            if (c.address < 0)
                QCOMPARE(m_sim->received().count(QByteArray(1, 0x06)), 1);
        } else
            QCOMPARE(m_dialogs.texts(), QStringList{"No DFU capable USB device available"});
        m_windows.removeAll(window);
        delete window;
        m_sim.reset();
    }
}

void WindowTest::badTransportsRefused()
{
    const QStringList transports = {"network", "", "serial"};
    for (const QString &transport : transports) {
        HIDDfu window;
        window.setTransport(transport);
        QVERIFY(!window.init());
    }
    HIDDfu noPort;
    noPort.setTransport("rs485");
    QVERIFY(!noPort.init());
    auto *dialog = new HIDDfu(nullptr, Qt::Dialog);
    QCOMPARE(dialog->windowMode(), HIDDfu::DialogMode);
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    delete dialog;

    HIDDfu usb;
    usb.setTransport("USB");
    QVERIFY(usb.init());
    QCOMPARE(usb.runner()->mode(), int(hiddfu_runner::Usb));

    // A package handed over while no device is open is refused, and the
    // window goes back to its drop page.
    HIDDfu idle;
    m_dialogs.answer(QMessageBox::Ok);
    QMetaObject::invokeMethod(&idle, "on_dfuDropArea_changed", Q_ARG(QString, "/tmp/none.dfu"));
    QCOMPARE(m_dialogs.texts(), QStringList{"The device is not connected"});
    QCOMPARE(idle.stackedWidget->currentIndex(), 0);
    QVERIFY(idle.controlWidget->isEnabled());
    QVERIFY(!idle.eraseStorage());
}

// Once checked, the package is in memory: a file changed on disk while the
// device is flashed changes nothing that is written, and nothing past the
// checked image is written.
void WindowTest::packageChangedOnDiskAfterItsCheck()
{
    SimRs485Bootloader::Config config;
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::WindowFlags(), config.address);
    QVERIFY(window->init());
    QVERIFY(waitFound(window));
    const QByteArray image = patternImage(1500);
    int erases = 0;
    for (const NamedPackageChange &c : PackageChanges) {
        const QString path = writePackage("fw.dfu", buildPackage(config.board, "B", image));
        QVERIFY2(flashChangedOnDisk(window, m_dialogs, path, c.change, image), c.name);
        QVERIFY2(
            window->dfuLog->toPlainText().contains("Flashed.\nPress 'Launch' to start using new firmware"),
            qPrintable(QString(c.name) + ": " + window->dfuLog->toPlainText() + " | " + m_dialogs.texts().join(" | ")));
        QCOMPARE(m_dialogs.texts(), QStringList{"Update firmware to B?"});
        QCOMPARE(m_sim->eraseCount(), ++erases);
        QVERIFY2(m_sim->flash() == imageAlone(image, int(config.limit)), c.name);
        QVERIFY(QTest::qWaitFor([window] { return !window->runner()->isBusy(); }, 5000));
    }
}

// The window holds a checked image in memory, so it takes none longer than
// MaxImageBytes, whatever space the device offers; the file is not read
// beyond that.
void WindowTest::imageLongerThanTheWindowTakesRefused()
{
    SimRs485Bootloader::Config config;
    config.reportedLimit = 0xFFFFFFFF;
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::WindowFlags(), config.address);
    QVERIFY(window->init());
    QVERIFY(waitFound(window));
    struct Case
    {
        qint64 imageSize;
        QString text;
    } cases[] = {
        {qint64(HIDDfu::MaxImageBytes) + 1,
         windowText("Cannot flash this firmware - it is %1 bytes bigger than maximum amount of space available.")
             .arg(1)},
        {qint64(HIDDfu::MaxImageBytes) + 4096,
         windowText("Cannot flash this firmware - it is %1 bytes bigger than maximum amount of space available.")
             .arg(4096)},
        {qint64(HIDDfu::MaxImageBytes), windowText("Update firmware to %1?").arg("<no info>")},
    };
    for (const Case &c : cases) {
        // Mostly a hole in the file: only the header takes room on disk.
        const QString path = writePackage("big.dfu", buildPackage(config.board, QByteArray(), QByteArray()));
        QFile file(path);
        QVERIFY(file.resize(file.size() + c.imageSize));
        m_dialogs.clear();
        m_dialogs.answer(c.text.startsWith(windowText("Cannot")) ? QMessageBox::Ok : QMessageBox::No);
        QMetaObject::invokeMethod(window, "on_dfuDropArea_changed", Q_ARG(QString, path));
        QCOMPARE(m_dialogs.texts(), QStringList{c.text});
        QCOMPARE(window->stackedWidget->currentIndex(), 0);
        QVERIFY(window->controlWidget->isEnabled());
        QFile::remove(path);
    }
    QCOMPARE(m_sim->eraseCount(), 0);
    QCOMPARE(m_sim->dataMessages(), 0);
}

// Closing the window while it waits on its own thread for the bootloader
// (discovery, a direct address, the probe's reads, the package's and the
// storage erase's status reads) ends the wait quietly: no crash (in dialog
// mode the window deletes itself), no box, nothing more on the line. The
// line runs at 300 baud, so each of those waits would last many seconds.
void WindowTest::closedDuringAWait(Qt::WindowFlags flags)
{
    struct Case
    {
        const char *name;
        int address;
        quint8 heldFunction; // the request the device leaves unanswered
        int heldAfter;       // after answering that many of them
        bool package;        // a package handed over with the window
        bool storage;        // the user erases the storage
    } cases[] = {
        {"discovery", -1, 0x06, 0, false, false},
        {"a direct address", 0x21, 0x06, 0, false, false},
        {"the probe's status read", 0x21, 0x03, 0, false, false},
        {"the probe's text read", 0x21, 0x04, 0, false, false},
        {"the package check's status read", 0x21, 0x03, 1, true, false},
        {"the size check's status read", 0x21, 0x03, 2, true, false},
        {"the storage erase's status read", 0x21, 0x03, 1, false, true},
    };
    const QString package =
        writePackage("fw.dfu", buildPackage(SimRs485Bootloader::Config().board, "B", patternImage(600)));
    for (const Case &c : cases) {
        SimRs485Bootloader::Config config;
        config.text = "BL 2.0 S";
        config.holdFunction = c.heldFunction;
        config.holdAfter = c.heldAfter;
        startBootloader(config);
        auto *window = makeWindow(flags, c.address);
        const bool dialogMode = window->windowMode() == HIDDfu::DialogMode;
        if (dialogMode)
            m_windows.removeAll(window); // it deletes itself
        QPointer<HIDDfu> alive = window;
        window->setBaudrate(300);
        if (c.package)
            window->setFile(package);
        m_dialogs.clear();
        QVERIFY(window->init());
        window->show();

        QObject scope; // the driver and the watchdog end with this case
        bool clicked = false, closed = false, stuck = false;
        int sentBeforeClose = -1, boxesBeforeClose = -1;
        auto held = [&] { return m_sim->received().count(QByteArray(1, char(c.heldFunction))) > c.heldAfter; };
        QTimer driver;
        connect(&driver, &QTimer::timeout, &scope, [&] {
            if (!alive || closed)
                return;
            if (c.storage && !clicked && window->controlWidget->isEnabled()) {
                clicked = true;
                m_dialogs.answer(QMessageBox::Yes); // "Erase EEPROM?"
                QTimer::singleShot(0, window->eepromTool, &QToolButton::click);
                return;
            }
            if (!held())
                return;
            closed = true;
            sentBeforeClose = m_sim->received().size();
            boxesBeforeClose = m_dialogs.records().size();
            window->close();
            // Closing ends the wait at once; should it not, end every event
            // loop of the thread rather than wait out the device's silence.
            QTimer::singleShot(15000, &scope, [&] {
                stuck = true;
                QCoreApplication::exit(-1);
            });
        });
        driver.start(20);
        if (dialogMode) {
            QVERIFY2(QTest::qWaitFor([&] { return alive.isNull(); }, 40000), c.name);
        } else {
            QCOMPARE(runApplication(40000), 0);
            QCOMPARE(window->exitCode(), 0);
        }
        driver.stop();
        QVERIFY2(closed, c.name);
        QVERIFY2(!stuck, c.name);
        QTest::qWait(300);
        QVERIFY2(m_dialogs.records().size() == boxesBeforeClose,
                 qPrintable(QString(c.name) + ": " + m_dialogs.texts().join(" | ")));
        QCOMPARE(m_dialogs.unexpectedCount(), 0);
        QVERIFY2(m_sim->received().size() == sentBeforeClose, c.name);
        QCOMPARE(m_sim->eraseCount(), 0);
        QCOMPARE(m_sim->dataMessages(), 0);
        if (!dialogMode) {
            QVERIFY(window->isHidden());
            m_windows.removeAll(window); // as the updater pass deletes it
            delete window;
        }
        m_sim.reset();
    }
}

// A package chosen in the drop area's file dialog and refused (made for
// another board) leaves the area taking drops again, as a refused drop does:
// the right package dropped next is flashed.
void WindowTest::refusedChoiceThenAGoodDrop()
{
    SimRs485Bootloader::Config config;
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::WindowFlags(), config.address);
    QVERIFY(window->init());
    window->show();
    QVERIFY(waitFound(window));
    const QString other = writePackage("other.dfu", buildPackage(config.board + 1, "B", patternImage(300)));
    m_dialogs.chooseFile(other);       // "Select DFU File"
    m_dialogs.answer(QMessageBox::Ok); // "Incompatible hardware detected..."
    QTest::mouseDClick(window->dfuDropArea, Qt::LeftButton);
    const QString refused =
        windowText("Incompatible hardware detected.\n%1 firmware package is designed for a different board");
    QCOMPARE(m_dialogs.texts().last(), refused.arg("other.dfu"));
    QCOMPARE(window->stackedWidget->currentIndex(), 0);
    // Qt hands a drag only to an enabled widget that takes drops.
    QVERIFY(window->dfuDropArea->isEnabled());
    QVERIFY(window->dfuDropArea->acceptDrops());

    const QByteArray image = patternImage(600);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(writePackage("node.dfu", buildPackage(config.board, "Node", image)))});
    m_dialogs.answer(QMessageBox::Yes); // "Update firmware to Node?"
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->dfuDropArea, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->dfuDropArea, &drop);
    QVERIFY(QTest::qWaitFor([window] { return window->controlWidget->isEnabled(); }, 30000));
    QCOMPARE(m_dialogs.texts().last(), windowText("Update firmware to %1?").arg("Node"));
    QVERIFY2(window->dfuLog->toPlainText().contains("Flashed.\nPress 'Launch' to start using new firmware"),
             qPrintable(window->dfuLog->toPlainText()));
    QCOMPARE(m_sim->eraseCount(), 1);
    QCOMPARE(m_sim->flash(), imageAlone(image, int(config.limit)));
}

// A FIFO handed over as the package is refused at once: opening it would
// wait for a writer. Should the window wait all the same, a writer comes
// after a few seconds, so the test ends either way.
void WindowTest::packageThatIsNoRegularFileRefused()
{
    SimRs485Bootloader::Config config;
    startBootloader(config);
    HIDDfu *window = makeWindow(Qt::WindowFlags(), config.address);
    QVERIFY(window->init());
    QVERIFY(waitFound(window));
    const QString fifo = m_dir->filePath("pipe.dfu");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    std::atomic<bool> done{false};
    std::atomic<bool> writerCame{false};
    std::thread writer([&] {
        for (int i = 0; i < 300 && !done; ++i) {
            usleep(10000);
            if (i < 250)
                continue;
            // Succeeds only while a reader waits in its open.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                writerCame = true;
                ::close(fd);
                return;
            }
        }
    });
    m_dialogs.answer(QMessageBox::Ok);
    QMetaObject::invokeMethod(window, "on_dfuDropArea_changed", Q_ARG(QString, fifo));
    done = true;
    writer.join();
    QVERIFY(!writerCame);
    const QString refused = windowText("Cannot read firmware file %1: %2");
    QCOMPARE(m_dialogs.texts(), QStringList{refused.arg(fifo, windowText("it is not a regular file"))});
    QCOMPARE(window->stackedWidget->currentIndex(), 0);
    QVERIFY(window->controlWidget->isEnabled());
    QCOMPARE(m_sim->eraseCount(), 0);
}

// A package handed over while a flash or a storage erase runs is refused,
// and the running operation is left alone: its log and progress stay, its
// device is not asked, its image lands.
void WindowTest::packageHandedOverWhileAFlashRuns()
{
    const QByteArray image = patternImage(2000);
    for (const bool storage : {false, true}) {
        SimRs485Bootloader::Config config;
        config.text = "BL 2.0 S";
        config.writePolls = 3;  // each block takes a few status reads
        config.erasePolls = storage ? 20 : 2; // the storage erase takes two seconds
        startBootloader(config);
        HIDDfu *window = makeWindow(Qt::WindowFlags(), config.address);
        QVERIFY(window->init());
        QVERIFY(waitFound(window));
        m_dialogs.clear();
        m_dialogs.answer(QMessageBox::Yes); // "Update firmware to B?", "Erase EEPROM?"
        const QString erasing = QCoreApplication::translate("hiddfu_uart_worker", "Erasing eeprom...");
        if (storage) {
            window->eepromTool->click();
            QVERIFY(QTest::qWaitFor([&] { return window->dfuLog->toPlainText().contains(erasing); }, 15000));
        } else {
            QMetaObject::invokeMethod(window, "on_dfuDropArea_changed",
                                      Q_ARG(QString, writePackage("fw.dfu", buildPackage(config.board, "B", image))));
            QVERIFY(QTest::qWaitFor([&] { return window->progressBar->value() > 0; }, 15000));
        }
        const QString log = window->dfuLog->toPlainText();
        const int progress = window->progressBar->value();
        const int requests = m_sim->received().size();

        m_dialogs.answer(QMessageBox::Ok);
        const QString other = writePackage("other.dfu", buildPackage(config.board, "C", otherImage(image)));
        QMetaObject::invokeMethod(window, "on_dfuDropArea_changed", Q_ARG(QString, other));
        QCOMPARE(m_dialogs.texts().last(), windowText("Busy flashing. Please wait"));
        QVERIFY2(window->dfuLog->toPlainText().startsWith(log), qPrintable(window->dfuLog->toPlainText()));
        QVERIFY(window->progressBar->value() >= progress);
        if (storage) // only the worker's status polls went out meanwhile
            QVERIFY(m_sim->received().mid(requests).count(QByteArray(1, 0x03)) == m_sim->received().size() - requests);

        QVERIFY(QTest::qWaitFor([window] { return window->controlWidget->isEnabled(); }, 30000));
        const QString done = window->dfuLog->toPlainText();
        const QString first = storage ? erasing : windowText("Opened firmware file %1").arg("B");
        const QString last = storage ? windowText("Storage erased") + "."
                                     : QString("Flashed.\nPress 'Launch' to start using new firmware");
        QVERIFY2(done.startsWith(first) && done.endsWith(last), qPrintable(done));
        QCOMPARE(m_dialogs.records().size(), 2);
        QCOMPARE(m_sim->eraseCount(), 1);
        if (storage)
            QCOMPARE(m_sim->dataMessages(), 0);
        else
            QCOMPARE(m_sim->flash(), imageAlone(image, int(config.limit)));
        m_windows.removeAll(window);
        delete window;
        m_sim.reset();
    }
}

// Closing the window while the worker flashes stops the flash: no crash (in
// dialog mode the window deletes itself), no box, nothing more on the line
// once the window is gone, and the image's first block, which makes it
// start, never written. The updater pass then ends (result 0).
void WindowTest::closedDuringAFlash(Qt::WindowFlags flags)
{
    SimRs485Bootloader::Config config;
    config.writePolls = 3; // each block takes a few status reads
    startBootloader(config);
    const QByteArray image = patternImage(3000); // 13 blocks
    HIDDfu *window = makeWindow(flags, config.address);
    const bool dialogMode = window->windowMode() == HIDDfu::DialogMode;
    if (dialogMode)
        m_windows.removeAll(window); // it deletes itself
    QPointer<HIDDfu> alive = window;
    window->setFile(writePackage("fw.dfu", buildPackage(config.board, "B", image)));
    m_dialogs.answer(QMessageBox::Yes); // "Update firmware to B?"
    QVERIFY(window->init());
    window->show();

    QObject scope;
    bool closed = false;
    QTimer driver;
    connect(&driver, &QTimer::timeout, &scope, [&] {
        if (!alive || closed || m_sim->dataMessages() < 3)
            return;
        closed = true;
        window->close();
    });
    driver.start(20);
    if (dialogMode) {
        QVERIFY(QTest::qWaitFor([&] { return alive.isNull(); }, 40000));
    } else {
        QCOMPARE(runApplication(40000), 0);
        QCOMPARE(window->exitCode(), 0);
        m_windows.removeAll(window); // as the updater pass deletes it
        delete window;
    }
    driver.stop();
    QVERIFY(closed);
    const int sent = m_sim->received().size();
    QTest::qWait(500);
    QCOMPARE(m_sim->received().size(), sent);
    QCOMPARE(m_dialogs.texts(), QStringList{"Update firmware to B?"});
    QCOMPARE(m_dialogs.unexpectedCount(), 0);
    QCOMPARE(m_sim->eraseCount(), 1);
    QVERIFY2(m_sim->dataMessages() < 13, qPrintable(QString::number(m_sim->dataMessages())));
    QCOMPARE(m_sim->flash().left(248), QByteArray(248, char(0xFF)));
    QVERIFY(m_sim->controls().isEmpty());
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
