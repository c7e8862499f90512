// Measures the debugger page on the largest image the machine accepts: 64 KiB
// of code as 65,536 one-byte instructions with nested source ranges, and a
// 64 KiB RAM window. Prints milliseconds; asserts nothing.
//
//   build/tests/bin/debugger_listing_bench [repeats]
#include "VyASMDebugger.h"

#include <ZorvProject.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds a synthetic debug document and a source text to match, feeds them to a new debugger page
// in each run, and keeps the fastest time of five operations. The order inside a run matters: the
// stops and the scrolling need the loaded document, and the format switch works on the RAM filled
// just before it. Timed sections include event processing or a direct repaint, so drawing counts
// along with the calls that cause it. The project is saved once, before the runs, and all pages
// share it.
constexpr int CodeBytes = 0x10000;
constexpr int InstructionsPerLine = 8;

QByteArray largestDocument()
{
    QJsonArray text;
    for (int eip = 0; eip < CodeBytes; ++eip)
        text.append(QJsonObject{{"EIP", eip}, {"opcode", eip & 0xFF}, {"opname", "nop"},
                                {"args", QJsonArray{"%EAX", QString::number(eip)}}});
    // One statement per source line, holding two nested sub-expressions.
    QJsonArray locations;
    const auto range = [](int start, int end, int line, int from, int to) {
        return QJsonObject{{"start", start}, {"end", end}, {"idx", 0},
                           {"from", QJsonObject{{"line", line}, {"column", from}}},
                           {"to", QJsonObject{{"line", line}, {"column", to}}}};
    };
    for (int line = 1; line * InstructionsPerLine <= CodeBytes; ++line) {
        const int start = (line - 1) * InstructionsPerLine;
        locations.append(range(start, start + 8, line, 5, 30));
        locations.append(range(start + 2, start + 6, line, 9, 25));
        locations.append(range(start + 3, start + 4, line, 12, 14));
    }
    const QJsonObject ds{{"files", QJsonArray{"large.zos"}}, {"debug_loc", locations}};
    const QJsonObject root{{"version", "0.5.0"},
                           {"table", QJsonObject{{"main", 0}, {"exti", 0}, {"msg", 0}, {"ack", 0},
                                                 {"segv", 0}, {"bss", 0}}},
                           {"text", text},
                           {"extensions", QJsonArray{QJsonObject{{"type", "DS"}, {"data", ds}}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Writes 8,192 lines, one for each line number used in largestDocument, so no range points past
// the end of the text. The shortest line has 34 characters, which leaves room for the highest
// column, 30.
QByteArray largestSource()
{
    QByteArray text;
    for (int line = 1; line * InstructionsPerLine <= CodeBytes; ++line)
        text += "    total = total + square(i + " + QByteArray::number(line) + ");\n";
    return text;
}

double ms(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when QApplication is constructed, so this must come first. A value set
    // by the caller wins, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number becomes 0 in atoi and is raised to 1, so the loop runs at least
    // once.
    const int repeats = argc > 1 ? qMax(1, atoi(argv[1])) : 3;

    const QByteArray json = largestDocument();
    const QByteArray source = largestSource();
    std::printf("document %d KiB, %d instructions, %d source lines\n", json.size() / 1024, CodeBytes,
                CodeBytes / InstructionsPerLine);

    double best[5] = {1e9, 1e9, 1e9, 1e9, 1e9};
    // The source file in a saved project, as the IDE reads it.
    QTemporaryDir folder;
    QFile script(folder.filePath(QStringLiteral("large.zos")));
    if (!folder.isValid() || !script.open(QIODevice::WriteOnly) || script.write(source) != source.size())
        return 1;
    // Closing flushes the buffered text to disk before the project is created around the file.
    script.close();
    QScopedPointer<ZorvProject> project(
        ZorvProject::create(script.fileName(), {}, QStringLiteral("large"), QString(), QString()));
    if (!project->save())
        return 1;

    for (int run = 0; run < repeats; ++run) {
        VyASMDebugger page;
        page.resize(1100, 700);
        page.setProject(project.data());
        page.show();
        // Handles the events of the first show now, so they do not count towards the load time.
        QApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        page.loadDisassembly(json);
        QApplication::processEvents();
        best[0] = qMin(best[0], ms(clock));

        // Stops spread over the image: listing marker, range lookup, highlight, scroll.
        page.setRegisterCount(7);
        page.setMode(VyASMDebugger::Step);
        clock.restart();
        const int stops = 200;
        for (int i = 0; i < stops; ++i) {
            // The prime step 7919 scatters the stops without repeating one: i = 8 gives 63,352,
            // and i = 9 wraps from 71,271 to 5,735.
            page.updateRegisters({0, 0, 0, 0, tvar((i * 7919) % CodeBytes), 0, 0});
            // With BENCH_NO_PAINT set, the figure covers the updateRegisters calls without the
            // event processing after each.
            if (getenv("BENCH_NO_PAINT") == nullptr)
                QApplication::processEvents();
        }
        best[1] = qMin(best[1], ms(clock) / stops);

        // Scrolling the listing page by page from top to bottom.
        auto *table = page.findChild<QTableView *>(QStringLiteral("asmTable"));
        page.updateRegisters({0, 0, 0, 0, 0xFFFFFF, 0, 0}); // shows the listing
        clock.restart();
        const int pages = 200;
        for (int i = 0; i < pages; ++i) {
            // Moves 327 rows at a time, so the last of the 200 positions is row 65,073.
            table->scrollTo(page.listingModel()->index(i * (CodeBytes / pages), 0),
                            QAbstractItemView::PositionAtTop);
            // repaint() draws at once, whereas update() would let several scroll positions merge
            // into one paint.
            table->viewport()->repaint();
        }
        best[2] = qMin(best[2], ms(clock) / pages);

        // A 64 KiB RAM window read in 48-byte chunks, as a device sends it.
        clock.restart();
        page.setStackDepth(128);
        page.setRamSize(CodeBytes);
        const QByteArray chunk(48, '\x5a');
        for (int offset = 0; offset < page.ramModel()->size(); offset += chunk.size())
            page.setRam(offset, chunk);
        page.updateRam();
        QApplication::processEvents();
        best[3] = qMin(best[3], ms(clock));

        clock.restart();
        page.ramModel()->setFormat(QRamTableModel::ASCII);
        QApplication::processEvents();
        best[4] = qMin(best[4], ms(clock));
    }
    std::printf("load document into the page      %9.2f ms\n", best[0]);
    std::printf("one stop (marker, lookup, scroll) %9.3f ms\n", best[1]);
    std::printf("scroll the listing by a page     %9.3f ms\n", best[2]);
    std::printf("fill a 64 KiB RAM window         %9.2f ms\n", best[3]);
    std::printf("switch the RAM view to ASCII     %9.2f ms\n", best[4]);
    return 0;
}
