// ZorvIDE's start to its first shown main window: the IDE's own entry, ended
// at once when the main window has been painted the first time. Run as a
// whole process (bench/run.sh times it from outside), its time is what a
// user waits for from the launch to a visible window. Not a test.
//
//   build/bench/ide_start_bench            (with a display, or under Xvfb)
#include "RunModes.h"
#include "VyASMWindow.h"

#include <QDir>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

namespace {

// Ends the process once the window's first paint is done.
class FirstPaint : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] { _exit(0); });
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    static FirstPaint firstPaint;
    static bool shown = false;
    setIdeWindowShownHook([](VyASMWindow *window) {
        shown = true;
        window->installEventFilter(&firstPaint);
    });
    QString transport, product;
    runIde(argc, argv, &transport, &product);
    if (!shown) {
        // Without arguments only the single-instance guard ends a pass early.
        std::fprintf(stderr, "ide_start_bench: no window: another ZorvIDE of this user holds the "
                             "single-instance guard in this temporary folder (%s)\n",
                     qPrintable(QDir::tempPath()));
        return 2;
    }
    std::fprintf(stderr, "ide_start_bench: the window was closed before it was painted\n");
    return 1;
}
