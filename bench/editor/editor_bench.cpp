// Measures the script editor on a long script: loading and highlighting it,
// typing in its middle, opening a block comment at its top (which repaints
// every following line) and scrolling through it. Prints one line per row;
// asserts nothing.
//
//   build/bench/editor_bench [LINES] [SCRIPT.zos]
//
// Without a script it generates LINES lines (default 20000) of functions,
// loops, calls, strings and comments.
#include "QCodeEditor.h"
#include "QSyntaxStyle.h"
#include "QZOSHighlighter.h"
#include "ZorvProjectResources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times an editor with a highlighter on one long script, either read from a file or generated here
// in blocks of ten lines. The generator adds whole blocks until there are enough lines and then
// cuts the surplus, so 25 lines come from three blocks and end inside the third function. The
// measurements run in sequence on the same document: load, reload, typing in the middle, opening a
// comment at the top, scrolling. Each therefore sees the edits of those before it, and moving one
// changes what the later ones measure.
QString generateScript(int lines)
{
    QStringList out;
    for (int i = 0; out.size() < lines; ++i) {
        out << QString("// function %1 adds, compares and copies").arg(i)
            << QString("var f%1(var a, var b)").arg(i)
            << "{"
            << QString("    var x = 0x1F + a * %1;").arg(i)
            << "    if (x > b) { memcpy(a, b, 4); }"
            << "    while (x < 100) x++;"
            << "    sprintf(buf, \"value %d\", x); /* note */"
            << "    return x;"
            << "}"
            << "";
    }
    out = out.mid(0, lines);
    return out.join('\n');
}

// sendEvent delivers synchronously, so the events can live on the stack and the key has been
// handled on return. The text argument carries the character to insert; the key code alone would
// not supply it.
void sendKey(QWidget *target, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Takes a copy, so sorting leaves the caller's samples in order. An even count yields the upper
// middle value, index 100 of 200; the list must not be empty.
double medianMs(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zorvProjectInitResources(); // the shipped language definition

    int lines = argc > 1 ? QString(argv[1]).toInt() : 20000;
    // toInt gives 0 for text that is not a number, so a bad count also falls back to the default.
    if (lines <= 0)
        lines = 20000;
    QString text;
    if (argc > 2) {
        QFile file(argv[2]);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "editor_bench: cannot read %s\n", argv[2]);
            return 1;
        }
        text = QString::fromUtf8(file.readAll());
    } else {
        text = generateScript(lines);
    }

    QCodeEditor editor;
    QZOSHighlighter highlighter;
    editor.resize(900, 700);
    editor.setSyntaxStyle(QSyntaxStyle::darkStyle());
    editor.show();
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    editor.setPlainText(text);
    editor.setHighlighter(&highlighter);
    // Work that the calls above leave to the event loop, such as painting, is finished before the
    // time is read.
    QCoreApplication::processEvents();
    const double loadMs = timer.nsecsElapsed() / 1e6;

    // Reopening with the highlighter attached, as switching between files does.
    timer.restart();
    editor.setPlainText(text);
    QCoreApplication::processEvents();
    const double reloadMs = timer.nsecsElapsed() / 1e6;

    QTextCursor cursor = editor.textCursor();
    // In the default 20,000 lines this is block 10,000, the comment line that opens function 1000,
    // and typing starts at its first column.
    cursor.setPosition(editor.document()->findBlockByNumber(editor.document()->blockCount() / 2).position());
    // textCursor() returns a copy, so a move takes effect in the editor only once it is set back.
    editor.setTextCursor(cursor);
    std::vector<double> keys;
    for (int i = 0; i < 200; ++i) {
        timer.restart();
        sendKey(&editor, Qt::Key_A, "a");
        QCoreApplication::processEvents();
        keys.push_back(timer.nsecsElapsed() / 1e6);
    }

    cursor.setPosition(0);
    editor.setTextCursor(cursor);
    timer.restart();
    sendKey(&editor, Qt::Key_Slash, "/");
    sendKey(&editor, Qt::Key_Asterisk, "*");
    QCoreApplication::processEvents();
    const double commentMs = timer.nsecsElapsed() / 1e6;

    std::vector<double> scrolls;
    QScrollBar *bar = editor.verticalScrollBar();
    for (int step = 0; step <= 100; ++step) {
        timer.restart();
        // Multiplying before dividing keeps the intermediate positions; step / 100 alone would be
        // 0 until the last step.
        bar->setValue(bar->maximum() * step / 100);
        editor.viewport()->repaint();
        scrolls.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::printf("editor/lines %d\n", editor.document()->blockCount());
    std::printf("editor/load_and_highlight_ms %.1f\n", loadMs);
    std::printf("editor/reload_highlighted_ms %.1f\n", reloadMs);
    std::printf("editor/key_median_ms %.2f (max %.2f)\n", medianMs(keys), *std::max_element(keys.begin(), keys.end()));
    std::printf("editor/open_block_comment_at_top_ms %.1f\n", commentMs);
    std::printf("editor/scroll_repaint_median_ms %.2f (max %.2f)\n", medianMs(scrolls),
                *std::max_element(scrolls.begin(), scrolls.end()));
    return 0;
}
