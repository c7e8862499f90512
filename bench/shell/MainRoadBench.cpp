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
#include "DialogHook.h"
#include "SettingsSandbox.h"
#include "ShellResources.h"
#include "VyASMDebugger.h"
#include "VyASMWindow.h"
#include "VyASMWindowForm.h"
#include "ZorvDisassembler.h"
#include "ZorvLocalDebugger.h"
#include "ZorvProject.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <functional>

class VyASMWindowRoadProbe
{
public:
    static void useBuiltPrograms(VyASMWindow &window)
    {
        window.localDebugger->setProgram(QStringLiteral(ZORV_BIN_DIR "/velmora-zdb"));
        window.disassembler->setProgram(QStringLiteral(ZORV_BIN_DIR "/velmora-zdb"));
    }
    static bool idle(const VyASMWindow &window) { return window.operationState() == VyASMWindow::Idle; }
    static bool connected(const VyASMWindow &window)
    {
        return window.messenger && window.vmRunState != VyASMWindow::VmUnknown;
    }
    static Ui::VyASMWindow *ui(const VyASMWindow &window) { return window.ui; }
};
using Probe = VyASMWindowRoadProbe;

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

    SettingsSandbox sandbox;
    QTemporaryDir work;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        QSettings().setValue(QStringLiteral("RemoteTCP/EMUPort"), int(probe.serverPort()));
    }
    // Every dialog is accepted: the connection choice preselects the emulator.
    DialogHook::setHandler([](QDialog *dialog) {
        dialog->accept();
        return int(QDialog::Accepted);
    });

    int result = 1;
    {
        VyASMWindow window;
        Probe::useBuiltPrograms(window);
        window.show();
        Ui::VyASMWindow *ui = Probe::ui(window);

        const QString script = work.filePath(QStringLiteral("big.zos"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly) || file.write(bigScript(16)) < 0)
            return 1;
        file.close();
        ZorvProject *created = ZorvProject::create(script, {}, QStringLiteral("Big"), QString(),
                                                   QStringLiteral("sys://Emulator.zbsp"));
        const QString projectPath = work.filePath(QStringLiteral("big.zcpro"));
        const bool saved = created->save(projectPath);
        delete created;
        if (!saved || !window.openProject(projectPath))
            return 1;
        ui->actionBuild->trigger();
        const int imageSize = ui->projectPage->uploadImage().size();
        if (imageSize == 0) {
            std::fprintf(stderr, "the script did not build:\n%s\n", qPrintable(ui->logBrowser->toPlainText()));
            return 1;
        }

        ui->actionConnect->trigger();
        if (!waitFor([&] { return Probe::connected(window) && Probe::idle(window); })) {
            std::fprintf(stderr, "no connection to the emulator\n");
        } else {
            QList<double> uploads, steps;
            QElapsedTimer clock;
            for (int i = 0; i < repeats; ++i) {
                ui->logBrowser->clear();
                clock.start();
                ui->actionUpload->trigger();
                if (!waitFor([&] {
                        return Probe::idle(window) &&
                               ui->logBrowser->toPlainText().contains(QStringLiteral("of script to the device"));
                    }))
                    break;
                uploads << clock.nsecsElapsed() / 1e6;
            }
            ui->actionStart_Debugging->trigger();
            const bool debugging = waitFor([&] {
                return ui->logBrowser->toPlainText().contains(QStringLiteral("Disassembly completed")) &&
                       Probe::idle(window) && ui->debugToolbar->isEnabled();
            });
            for (int i = 0; debugging && i < stepCount; ++i) {
                clock.start();
                ui->actionDebug_Step->trigger();
                if (!waitFor([&] { return Probe::idle(window) && ui->debugToolbar->isEnabled(); }))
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
        window.close();
    }
    DialogHook::setHandler(DialogHook::Handler());
    return result;
}
