// The main window's device road, timed against the local emulator child:
// from the Upload action to idle for a 16 KiB image written in 48-byte
// acknowledged chunks, and from the Step action to idle for one debugger
// step with its whole stop sequence (VM record, interrupt level, registers,
// RAM) and the debugger page updated. Runs offscreen with its own settings;
// not a test, asserts nothing.
//
//   cmake --build build --target shell_mainroad_bench
//   build/bench/shell_mainroad_bench [repeats]
//   build/bench/shell_mainroad_bench --steps N
//
// The second form only starts the debugger (one upload) and times N steps;
// it prints "step_ms" with their median, which bench/run.sh reads.
#include "AppIdentity.h"
#include "ShellResources.h"
#include "VyASMWindow.h"
#include "VyASMWindowForm.h"
#include "WindowFixture.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Runs the event loop until `done` or the limit; false on the limit. It
// sleeps until events arrive, as the IDE's own loop does, and looks at
// `done` after each batch of them: no timer of its own wakes the loop.
bool waitFor(const std::function<bool()> &done, int limitMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(limitMs);
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A script whose image is about 16 KiB: text literals in the data pool, a
// few source lines so the debug tables stay small.
QByteArray bigScript(int literals)
{
    QByteArray text = "var keep(var s)\n{\n    return s;\n}\n\nvar main()\n{\n    var total = 1;\n";
    for (int i = 0; i < literals; ++i) {
        QByteArray literal(1000, char('a' + i % 26));
        literal += QByteArray::number(i);
        text += "    total = total + keep(\"" + literal + "\");\n";
    }
    text += "    while (total) {\n        total = total + 1;\n    }\n    return total;\n}\n";
    return text;
}

double best(const QList<double> &values)
{
    double result = values.value(0);
    for (double value : values)
        result = qMin(result, value);
    return result;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
    QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
    initShellResources();
    const bool stepsOnly = argc > 2 && QByteArray(argv[1]) == "--steps";
    const int repeats = stepsOnly ? 0 : argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const int stepCount = stepsOnly ? qMax(1, atoi(argv[2])) : repeats * 20;

    int result = 1;
    {
        // Its own settings, the local emulator on a free loopback port, the
        // project in the fixture's work folder.
        WindowFixture fixture;
        if (!fixture.isValid() || !fixture.useEmulator())
            return 1;
        WindowFixture::WindowOptions options;
        options.size = QSize();
        VyASMWindow &window = fixture.openWindow(options);
        Ui::VyASMWindow *ui = fixture.probe().ui();
        auto idle = [&fixture] { return fixture.idle(); };

        if (!fixture.openProject(QStringLiteral("Big"), bigScript(16), QStringLiteral("big.zos")))
            return 1;
        ui->actionBuild->trigger();
        const int imageSize = ui->projectPage->uploadImage().size();
        if (imageSize == 0) {
            std::fprintf(stderr, "the script did not build:\n%s\n", qPrintable(ui->logBrowser->toPlainText()));
            return 1;
        }

        if (!fixture.connectEmulator(30000)) {
            std::fprintf(stderr, "no connection to the emulator\n");
        } else {
            QList<double> uploads, steps;
            QElapsedTimer clock;
            for (int i = 0; i < repeats; ++i) {
                ui->logBrowser->clear();
                clock.start();
                ui->actionUpload->trigger();
                if (!waitFor([&] {
                        return idle() &&
                               ui->logBrowser->toPlainText().contains(QStringLiteral("of script to the device"));
                    }))
                    break;
                uploads << clock.nsecsElapsed() / 1e6;
            }
            ui->actionStart_Debugging->trigger();
            const bool debugging = waitFor([&] {
                return ui->logBrowser->toPlainText().contains(QStringLiteral("Disassembly completed")) &&
                       idle() && ui->debugToolbar->isEnabled();
            });
            for (int i = 0; debugging && i < stepCount; ++i) {
                clock.start();
                ui->actionDebug_Step->trigger();
                if (!waitFor([&] { return idle() && ui->debugToolbar->isEnabled(); }))
                    break;
                steps << clock.nsecsElapsed() / 1e6;
            }
            if (!stepsOnly)
                std::printf("upload/%d bytes: best %.1f ms, median %.1f ms of %d (%.1f KiB/s)\n", imageSize,
                            best(uploads), median(uploads), int(uploads.size()),
                            uploads.isEmpty() ? 0.0 : imageSize / 1024.0 / (best(uploads) / 1000));
            std::printf("debugger step (stop sequence included): best %.2f ms, median %.2f ms of %d\n", best(steps),
                        median(steps), int(steps.size()));
            std::printf("step_ms %.3f\n", median(steps));
            result = uploads.size() == repeats && steps.size() == stepCount ? 0 : 1;
        }
        if (fixture.dialogs().unexpectedCount() > 0) {
            std::fprintf(stderr, "a dialog nobody expected: %s\n",
                         qPrintable(fixture.dialogs().records().last().title));
            result = 1;
        }
        window.close();
    }
    return result;
}
