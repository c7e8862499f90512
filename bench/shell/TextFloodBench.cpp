// A script that prints in a tight loop on the local emulator child, and the
// main window taking it: how many lines a second the window handles, how
// long a click waits meanwhile, and how long Stop takes to halt the script
// (the halt's reply comes behind what the window has not read yet). Runs
// offscreen with its own settings; not a test, asserts nothing.
//
//   cmake --build build --target shell_flood_bench
//   build/bench/shell_flood_bench [seconds]
//
// It prints a line for people and `flood_lines_per_s`, `flood_click_worst_ms`
// and `flood_stop_ms` for bench/run.sh. A click is a mouse press and release
// posted to a shown button every 20 ms; its wait is the time from the post
// to the button's clicked signal.
#include "AppIdentity.h"
#include "ShellResources.h"
#include "VyASMWindow.h"
#include "VyASMWindowForm.h"
#include "VyHalAbstractMessenger.h"
#include "WindowFixture.h"
#include "ZorvProjectWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Runs the event loop until `done` or the limit; false on the limit.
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

const char FloodScript[] = "#define PC_TX 0x41200000\n"
                           "var main()\n{\n"
                           "    for (;;)\n"
                           "        sprintf(PC_TX, \"x%d\\n\", 1);\n"
                           "    return 0;\n}\n";

// Clicks a shown button every 20 ms and keeps how long each click waited.
class Clicker : public QObject
{
public:
    Clicker()
    {
        button.setText(QStringLiteral("Click"));
        button.show();
        connect(&button, &QPushButton::clicked, this, [this]() {
            if (pending)
                waits << clock.nsecsElapsed() / 1e6;
            pending = false;
        });
        connect(&timer, &QTimer::timeout, this, [this]() {
            if (pending)
                return; // still waiting: the worst case is counted when it comes
            pending = true;
            clock.start();
            const QPoint at = button.rect().center();
            QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonPress, at, Qt::LeftButton,
                                                                 Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonRelease, at, Qt::LeftButton,
                                                                 Qt::NoButton, Qt::NoModifier));
        });
    }
    void start() { timer.start(20); }
    void stop() { timer.stop(); }

    QList<double> waits;

private:
    QPushButton button;
    QTimer timer;
    QElapsedTimer clock;
    bool pending = false;
};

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
    const double seconds = argc > 1 ? qMax(0.5, atof(argv[1])) : 5.0;

    int result = 1;
    {
        WindowFixture fixture;
        if (!fixture.isValid() || !fixture.useEmulator())
            return 1;
        WindowFixture::WindowOptions options;
        options.size = QSize();
        VyASMWindow &window = fixture.openWindow(options);
        VyASMWindowDeviceProbe &probe = fixture.probe();
        Ui::VyASMWindow *ui = probe.ui();
        if (!fixture.openProject(QStringLiteral("Flood"), FloodScript) || !fixture.build()) {
            std::fprintf(stderr, "the script did not build:\n%s\n", qPrintable(fixture.log()));
            return 1;
        }
        if (!fixture.connectEmulator(30000)) {
            std::fprintf(stderr, "no connection to the emulator\n");
            return 1;
        }
        ui->actionUpload->trigger();
        if (!waitFor([&] { return fixture.idle() && fixture.log().contains(QStringLiteral("of script to the device")); })) {
            std::fprintf(stderr, "the upload did not end:\n%s\n", qPrintable(fixture.log()));
            return 1;
        }
        VyHalAbstractMessenger *messenger = probe.messenger();
        // Every packet handed on is one dataReady: nearly all of them lines.
        qint64 packets = 0;
        QObject::connect(messenger, &VyHalAbstractMessenger::dataReady, [&packets]() { ++packets; });

        Clicker clicker;
        // The longest turn of the event loop: the most a click can wait.
        QElapsedTimer sinceTurn;
        double longestTurn = 0;
        QTimer turns;
        QObject::connect(&turns, &QTimer::timeout, [&]() {
            longestTurn = qMax(longestTurn, sinceTurn.nsecsElapsed() / 1e6);
            sinceTurn.start();
        });
        QElapsedTimer flood;
        if (probe.vmRunState() != VyASMWindow::VmRunning)
            ui->actionLaunch->trigger();
        if (!waitFor([&] { return fixture.idle() && probe.vmRunState() == VyASMWindow::VmRunning; })) {
            std::fprintf(stderr, "the script did not start\n");
            return 1;
        }
        const qint64 before = packets;
        flood.start();
        clicker.start();
        sinceTurn.start();
        turns.start(0);
        waitFor([&] { return flood.elapsed() >= qint64(seconds * 1000); }, int(seconds * 1000) + 5000);
        const double floodSeconds = flood.nsecsElapsed() / 1e9;
        const qint64 lines = packets - before;
        clicker.stop();
        turns.stop();

        QElapsedTimer stop;
        stop.start();
        ui->actionLaunch->trigger();
        const bool halted = waitFor([&] { return fixture.idle() && probe.vmRunState() == VyASMWindow::VmHalted; });
        const double stopMs = stop.nsecsElapsed() / 1e6;
        const bool kept = probe.messenger() != nullptr;

        const double worst = clicker.waits.isEmpty() ? 0 : *std::max_element(clicker.waits.begin(), clicker.waits.end());
        std::printf("flood: %.1f s of one-line prints from the emulator: %.0f lines/s handled (%lld lines), "
                    "clicks waited median %.2f ms, worst %.2f ms of %d; longest turn of the event loop %.2f ms; "
                    "Stop to halted %.1f ms%s; connection %s\n",
                    floodSeconds, lines / floodSeconds, lines, median(clicker.waits), worst,
                    int(clicker.waits.size()), longestTurn, stopMs, halted ? "" : " (not halted)", kept ? "kept" : "lost");
        std::printf("flood_lines_per_s %.0f\n", lines / floodSeconds);
        std::printf("flood_click_worst_ms %.2f\n", worst);
        std::printf("flood_turn_longest_ms %.2f\n", longestTurn);
        std::printf("flood_stop_ms %.1f\n", stopMs);
        result = halted && kept && fixture.dialogs().unexpectedCount() == 0 ? 0 : 1;
        if (fixture.dialogs().unexpectedCount() > 0)
            std::fprintf(stderr, "a dialog nobody expected: %s: %s\n",
                         qPrintable(fixture.dialogs().records().last().title),
                         qPrintable(fixture.dialogs().records().last().text));
        window.close();
    }
    return result;
}
