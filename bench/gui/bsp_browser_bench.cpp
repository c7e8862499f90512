// How long the board package browser takes on the largest built-in package
// (STM32F0): filling the register tree, re-sorting it by each column in both
// orders, and expanding and drawing every register. Prints one line per
// step (best of five, milliseconds); asserts nothing.
#include "QMaterialIcon.h"
#include "ZorvProjectBSPView.h"
#include "ZorvProjectResources.h"

#include "Bsp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Times filling, sorting and expanding the register tree of the built-in STM32F0 package, taking
// the fastest of five runs for each operation. The helper calls setup before it starts the timer,
// so bringing the tree back to a known state costs nothing in the result. The fill must come
// first, since sorting and expanding work on the rows it puts into the tree.
double bestOf(int runs, const std::function<void()> &setup, const std::function<void()> &step)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        step();
        best = qMin(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zorvProjectInitResources();
    QMaterialIcon::instance()->load();

    QTemporaryDir dir;
    const QString path = dir.filePath("STM32F0.zbsp");
    // Paths starting with ":/" exist only for Qt's own file classes, so the package is copied to a
    // real file that bsp.load can open by its path.
    if (!QFile::copy(":/data/bsp/STM32F0.zbsp", path)) {
        std::fprintf(stderr, "bsp_browser: the built-in STM32F0 package is missing\n");
        return 1;
    }
    zorv::Bsp bsp;
    std::string error;
    if (!bsp.load(path.toUtf8().constData(), &error)) {
        std::fprintf(stderr, "bsp_browser: %s\n", error.c_str());
        return 1;
    }
    size_t registers = 0;
    for (const std::string &peripheral : bsp.peripheralNames())
        registers += bsp.registerNames(peripheral).size();

    ZorvProjectBSPView view;
    view.show();
    QTreeView *tree = view.findChild<QTreeView *>("bspTable");
    const double fill = bestOf(5, [] {}, [&] {
        view.setBsp(&bsp);
        QApplication::processEvents();
    });
    // Ends up as the slowest of 14 best times, seven columns in two orders each.
    double sortWorst = 0;
    for (int column = 0; column < 7; ++column) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            // Sorts by another column first, column 1 before timing column 0 and column 0 before
            // the others. Otherwise runs two to five would ask for an order already in place.
            sortWorst = qMax(sortWorst, bestOf(5, [&] { tree->sortByColumn(column == 0 ? 1 : 0, Qt::AscendingOrder); },
                                               [&] {
                                                   tree->sortByColumn(column, order);
                                                   QApplication::processEvents();
                                               }));
        }
    }
    const double expand = bestOf(5, [&] { tree->collapseAll(); }, [&] {
        tree->expandAll();
        // grab() renders the viewport into a pixmap immediately, so the drawing falls inside the
        // timed step.
        tree->viewport()->grab();
    });

    std::printf("bsp_browser/STM32F0 peripherals %zu registers %zu\n", bsp.peripheralNames().size(), registers);
    // The goals are printed text only; a slower result still exits with 0.
    std::printf("bsp_browser/fill        %8.2f ms  (goal < 1000 ms)\n", fill);
    std::printf("bsp_browser/sort_worst  %8.2f ms  (goal < 1000 ms)\n", sortWorst);
    std::printf("bsp_browser/expand_draw %8.2f ms  (goal < 1000 ms)\n", expand);
    return 0;
}
