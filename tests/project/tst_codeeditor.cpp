// The code-editor kit: styles and their XML, the language reader, the editor's
// colours, line numbers, brackets, switches and the read-only view, which
// takes no text from keys, completion, paste or a drop.
#include "Gallery.h"
#include "QCodeEditor.h"
#include "QLanguage.h"
#include "QLineNumberArea.h"
#include "QSyntaxStyle.h"
#include "QXMLHighlighter.h"
#include "QZOSHighlighter.h"
#include "ZorvProjectResources.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCompleter>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

// The tests build the editors and highlighters they need on the stack; the default and dark styles
// are shared between them and only read here. A slot ending in _data fills the table for the slot
// of the same name, which Qt Test then calls once per row.
class CodeEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so languageReaderSections can open
    // its file by resource path.
    void initTestCase() { zorvProjectInitResources(); } // the shipped language definition
    void stylesLoadFromResources();
    void darkStyleFormats_data();
    void darkStyleFormats();
    void badStyleTextLeavesStyleAlone_data();
    void badStyleTextLeavesStyleAlone();
    void unknownFormatIsPlain();
    void languageReaderSections();
    void languageReaderRejects_data();
    void languageReaderRejects();
    void styleRecoloursEditorAtOnce();
    void readOnlyViewIgnoresTyping();
    void lineNumberAreaGrowsWithDigits();
    void bracketsAreMatched_data();
    void bracketsAreMatched();
    void visualizeSpacesSwitchesDocumentOption();
    void wordWrapSwitch();
    void highlighterSwitchDetachesPrevious();
    void screenshots();
};

void CodeEditorTest::stylesLoadFromResources()
{
    QSyntaxStyle *light = QSyntaxStyle::defaultStyle();
    QSyntaxStyle *dark = QSyntaxStyle::darkStyle();
    QVERIFY(light && dark && light != dark);
    QVERIFY(light->isLoaded());
    QVERIFY(dark->isLoaded());
    QCOMPARE(dark->name(), QStringLiteral("Dracula"));
    // These counts pin both styles: a format added to or removed from either one means a new
    // number here.
    QCOMPARE(dark->formatNames().size(), 63);
    QCOMPARE(light->formatNames().size(), 63);
    QCOMPARE(QSyntaxStyle::darkStyle(), dark); // one process-wide style
    // Every name the highlighter and the editor read is in both styles.
    for (const char *name : {"Text", "Selection", "LineNumber", "CurrentLine", "CurrentLineNumber",
                             "Parentheses", "Number", "String", "Type", "Function", "Keyword",
                             "PrimitiveType", "Preprocessor", "Comment"}) {
        QVERIFY2(light->hasFormat(name), name);
        QVERIFY2(dark->hasFormat(name), name);
    }
}

// An empty colour means that the attribute must be absent from the format, not that it is black.
// CurrentLine and Occurrences, by contrast, carry an explicit #000000 foreground.
void CodeEditorTest::darkStyleFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("background");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("Text") << "Text" << "#f8f8f2" << "#282a36" << false << false;
    QTest::newRow("Selection") << "Selection" << "" << "#44475a" << false << false;
    QTest::newRow("LineNumber") << "LineNumber" << "#6272a4" << "" << false << false;
    QTest::newRow("CurrentLine") << "CurrentLine" << "#000000" << "#383b4c" << false << false;
    QTest::newRow("CurrentLineNumber") << "CurrentLineNumber" << "#f8f8f2" << "" << false << false;
    QTest::newRow("Parentheses") << "Parentheses" << "#f8f8f2" << "" << true << false;
    QTest::newRow("Occurrences") << "Occurrences" << "#000000" << "#f8f8f2" << false << false;
    QTest::newRow("Number") << "Number" << "#bd93f9" << "" << false << false;
    QTest::newRow("String") << "String" << "#f1fa8c" << "" << false << false;
    QTest::newRow("Type") << "Type" << "#7ce4fb" << "" << false << false;
    QTest::newRow("Function") << "Function" << "#50fa7b" << "" << false << false;
    QTest::newRow("Keyword") << "Keyword" << "#ff79c6" << "" << true << false;
    QTest::newRow("PrimitiveType") << "PrimitiveType" << "#7ce4fb" << "" << false << true;
    QTest::newRow("Preprocessor") << "Preprocessor" << "#ff79c6" << "" << false << false;
    QTest::newRow("Comment") << "Comment" << "#6272a4" << "" << true << false;
}

void CodeEditorTest::darkStyleFormats()
{
    QFETCH(QString, name);
    QFETCH(QString, foreground);
    QFETCH(QString, background);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const QTextCharFormat format = QSyntaxStyle::darkStyle()->getFormat(name);
    // Presence is compared before the colour, because foreground() on a format without that
    // property returns a default brush whose colour would look like a set one. For Selection both
    // sides are false here and the colour step is skipped.
    QCOMPARE(format.hasProperty(QTextFormat::ForegroundBrush), !foreground.isEmpty());
    if (!foreground.isEmpty())
        QCOMPARE(format.foreground().color().name(), foreground);
    QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush), !background.isEmpty());
    if (!background.isEmpty())
        QCOMPARE(format.background().color().name(), background);
    // Comparing with Bold turns every other weight, an unset one included, into false.
    QCOMPARE(format.fontWeight() == QFont::Bold, bold);
    QCOMPARE(format.fontItalic(), italic);
}

// The unclosed and other root rows carry a readable Text style in #ff0000. A reader that stored
// formats while still parsing would overwrite the #123456 loaded by the test and be noticed.
void CodeEditorTest::badStyleTextLeavesStyleAlone_data()
{
    QTest::addColumn<QString>("xml");
    QTest::newRow("empty") << "";
    QTest::newRow("not xml") << "style-scheme name=x";
    QTest::newRow("unclosed") << "<style-scheme name=\"X\"><style name=\"Text\" foreground=\"#ff0000\"/>";
    QTest::newRow("other root") << "<root><style name=\"Text\" foreground=\"#ff0000\"/></root>";
    QTest::newRow("binary") << QString::fromLatin1("\x01\x02<\x7f>");
}

// The bad text is tried twice, on a fresh style and on one that already holds content, since a
// failed load has to preserve either state.
void CodeEditorTest::badStyleTextLeavesStyleAlone()
{
    QFETCH(QString, xml);
    QSyntaxStyle style;
    QVERIFY(!style.load(xml));
    QVERIFY(!style.isLoaded());
    QVERIFY(style.load("<style-scheme version=\"1.0\" name=\"Mine\">"
                       "<style name=\"Text\" foreground=\"#123456\" underlineStyle=\"WaveUnderline\""
                       " underlineColor=\"#ff0000\"/><style name=\"Odd\" foreground=\"nonsense\"/>"
                       "</style-scheme>"));
    QVERIFY(!style.load(xml));
    QVERIFY(style.isLoaded());
    QCOMPARE(style.name(), QStringLiteral("Mine"));
    // Reading the format back after the second failure shows that the earlier content survived,
    // not just the loaded flag and the name.
    const QTextCharFormat text = style.getFormat("Text");
    QCOMPARE(text.foreground().color(), QColor("#123456"));
    QCOMPARE(text.underlineStyle(), QTextCharFormat::WaveUnderline);
    QCOMPARE(text.underlineColor(), QColor("#ff0000"));
    // An unreadable colour leaves that attribute out.
    QVERIFY(!style.getFormat("Odd").hasProperty(QTextFormat::ForegroundBrush));
}

void CodeEditorTest::unknownFormatIsPlain()
{
    // An unknown name yields a format without colours rather than an error, so laying it over text
    // changes no colour.
    const QTextCharFormat format = QSyntaxStyle::darkStyle()->getFormat("NoSuchFormat");
    QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!format.hasProperty(QTextFormat::BackgroundBrush));
}

void CodeEditorTest::languageReaderSections()
{
    QFile file(":/languages/zos.xml");
    // The file is handed over unopened, so opening the device is left to the reader.
    QLanguage language(&file);
    QVERIFY(language.isLoaded());
    // List comparison depends on order, so the keys have to come back in exactly this sequence.
    QCOMPARE(language.keys(), QStringList({"Function", "Keyword", "PrimitiveType"}));
    QCOMPARE(language.names("PrimitiveType"), QStringList({"var"}));
    // The first and last entries together with the size catch a reader that loses or moves names
    // at either end of the section.
    QCOMPARE(language.names("Keyword").first(), QStringLiteral("break"));
    QCOMPARE(language.names("Keyword").last(), QStringLiteral("in"));
    QCOMPARE(language.names("Keyword").size(), 14);
    QCOMPARE(language.names("Function").size(), 18);
    QCOMPARE(language.names("Function").at(4), QStringLiteral("__disable_irq"));
}

void CodeEditorTest::languageReaderRejects_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("other root") << QByteArray("<language><section name=\"A\"><name>x</name></section></language>");
    QTest::newRow("truncated") << QByteArray("<root><section name=\"A\"><name>x</name>");
    // The length is passed because the data holds a zero byte, at which the constructor without a
    // length would stop.
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00<<>>", 8);
}

void CodeEditorTest::languageReaderRejects()
{
    QFETCH(QByteArray, document);
    // QBuffer works on the array it is given instead of copying it, so document has to outlive
    // both the buffer and the reader.
    QBuffer buffer(&document);
    QLanguage language(&buffer);
    QVERIFY(!language.isLoaded());
    // The truncated and other root rows both contain a complete section A. The empty key list
    // shows that a section read before the failure is not kept.
    QVERIFY(language.keys().isEmpty());
}

// The text is set before the style, so setSyntaxStyle itself has to update the palette and the
// existing highlighting. No event loop runs between the call and the checks, which rules out a
// delayed repaint as the source of the result.
void CodeEditorTest::styleRecoloursEditorAtOnce()
{
    QCodeEditor editor;
    // Declared after the editor and so destroyed before it, while the document it is attached to
    // still exists.
    QZOSHighlighter highlighter;
    editor.setHighlighter(&highlighter);
    editor.setPlainText("var main() { return 0; }");
    editor.setSyntaxStyle(QSyntaxStyle::darkStyle());
    QCOMPARE(editor.palette().color(QPalette::Base), QColor("#282a36"));
    QCOMPARE(editor.palette().color(QPalette::Text), QColor("#f8f8f2"));
    QCOMPARE(editor.palette().color(QPalette::Highlight), QColor("#44475a"));
    QCOMPARE(highlighter.syntaxStyle(), QSyntaxStyle::darkStyle());
    // The block layout holds the ranges produced by the highlighter. The first one covers the
    // leading var, which the language definition lists as a PrimitiveType, hence #7ce4fb in the
    // dark style.
    const auto formats = editor.document()->firstBlock().layout()->formats();
    QVERIFY(!formats.isEmpty());
    QCOMPARE(formats.first().format.foreground().color(), QColor("#7ce4fb")); // var

    // The second switch shows that ranges which already have a colour are replaced too.
    editor.setSyntaxStyle(QSyntaxStyle::defaultStyle());
    QCOMPARE(editor.palette().color(QPalette::Base), QColor("#ffffff"));
    QCOMPARE(highlighter.syntaxStyle(), QSyntaxStyle::defaultStyle());
    QCOMPARE(editor.document()->firstBlock().layout()->formats().first().format.foreground().color(),
             QSyntaxStyle::defaultStyle()->getFormat("PrimitiveType").foreground().color());
}

void CodeEditorTest::readOnlyViewIgnoresTyping()
{
    QCodeEditor editor;
    editor.setPlainText("var a = 1;\n");
    editor.setReadOnly(true);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Code editors commonly do more for these keys than type a character, so they are pressed
    // separately from the plain typing below.
    for (int key : {int(Qt::Key_Tab), int(Qt::Key_Return), int(Qt::Key_Backtab), int(Qt::Key_ParenLeft)})
        QTest::keyClick(&editor, Qt::Key(key));
    QTest::keyClicks(&editor, "xyz{");
    QCOMPARE(editor.toPlainText(), QStringLiteral("var a = 1;\n"));
    // The modified flag catches an insertion that was deleted again, which the text comparison
    // would miss.
    QVERIFY(!editor.document()->isModified());

    // Nor from a completion chosen, a paste or a drop.
    QCompleter completer(QStringList{QStringLiteral("alpha")});
    editor.setCompleter(&completer);
    // The cursor goes to the empty last line, so the writable case further down appends its
    // completion at a known place.
    editor.moveCursor(QTextCursor::End);
    // Emits the completer's signal by name, without the popup that normally leads to it. The
    // argument type selects the QString overload of activated.
    QMetaObject::invokeMethod(&completer, "activated", Q_ARG(QString, QStringLiteral("alpha")));
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    editor.paste();
    QMimeData dropped;
    dropped.setText(QStringLiteral("dropped"));
    // Qt delivers an enter event before a drop, so both are sent. They go to the viewport, where a
    // scroll area receives drag and drop, and sendEvent handles them before it returns.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &drop);
    QCOMPARE(editor.toPlainText(), QStringLiteral("var a = 1;\n"));
    QVERIFY(!editor.document()->isModified());
    editor.setCompleter(nullptr);

    // The same completion in a writable editor lands.
    editor.setReadOnly(false);
    // This control case proves that the emitted signal reaches the editor at all. Without it the
    // read-only checks could pass merely because nothing was connected.
    editor.setCompleter(&completer);
    QMetaObject::invokeMethod(&completer, "activated", Q_ARG(QString, QStringLiteral("alpha")));
    QCOMPARE(editor.toPlainText(), QStringLiteral("var a = 1;\nalpha"));
    // The completer is destroyed before the editor at the end of this function, so the editor lets
    // go of it first.
    editor.setCompleter(nullptr);
}

void CodeEditorTest::lineNumberAreaGrowsWithDigits()
{
    QCodeEditor editor;
    editor.resize(400, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto *area = editor.findChild<QLineNumberArea *>();
    QVERIFY(area);
    // The text ends in a newline, which leaves an empty block after the nine lines: 10 blocks, so
    // two digits. The 12000 lines below make 12001 blocks and five digits, which must widen the
    // area.
    editor.setPlainText(QString("x\n").repeated(9));
    const int narrow = area->width();
    QVERIFY(narrow > 0);
    editor.setPlainText(QString("x\n").repeated(12000));
    QVERIFY(area->width() > narrow);
    // QRect::right() is left + width - 1. An area at 0 with a width of 40 ends at 39 and the
    // viewport must start at 40, with neither gap nor overlap.
    QCOMPARE(editor.viewport()->geometry().left(), area->geometry().right() + 1);
    // The first visible block follows the scroll bar.
    editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
    // Only a small part of the 12001 blocks fits into the window, so at the lowest scroll position
    // the first visible one lies far beyond 11000.
    QVERIFY(editor.firstVisibleBlock().blockNumber() > 11000);
}

// cursor is a position between characters, while marked lists where each highlighted bracket
// starts, the one at the cursor first. In f(a(b)) the outer brackets are at 1 and 6. Cursor 1
// stands directly before the opening one and gives {1, 6}; cursor 7 stands behind the closing one
// and gives {6, 1}.
void CodeEditorTest::bracketsAreMatched_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<bool>("mismatch");
    QTest::newRow("after opening") << "f(a(b))" << 1 << QList<int>{1, 6} << false;
    QTest::newRow("before closing") << "f(a(b))" << 7 << QList<int>{6, 1} << false;
    QTest::newRow("inner") << "f(a(b))" << 3 << QList<int>{3, 5} << false;
    // A line break takes one position, so the closing brace is at 8. The search has to cross two
    // breaks and pass over the square pair at 4 and 6.
    QTest::newRow("across lines") << "{\n  [x]\n}" << 0 << QList<int>{0, 8} << false;
    // The bracket at 3 closes the one at 1, which leaves the one at 0 without a partner. It is
    // then marked alone, in the mismatch colour.
    QTest::newRow("unmatched") << "((x)" << 0 << QList<int>{0} << true;
    QTest::newRow("no bracket") << "abc" << 1 << QList<int>{} << false;
}

void CodeEditorTest::bracketsAreMatched()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QList<int>, marked);
    QFETCH(bool, mismatch);
    QCodeEditor editor;
    editor.setSyntaxStyle(QSyntaxStyle::darkStyle());
    editor.setPlainText(text);
    // textCursor() returns a copy, so moving it has no effect on the editor until it is set back.
    // That call is also what brings the bracket marks up to date for this position.
    QTextCursor textCursor = editor.textCursor();
    textCursor.setPosition(cursor);
    editor.setTextCursor(textCursor);

    QList<int> found;
    QColor foreground;
    for (const QTextEdit::ExtraSelection &selection : editor.extraSelections()) {
        if (selection.format.hasProperty(QTextFormat::FullWidthSelection))
            continue; // the current line
        found.append(selection.cursor.selectionStart());
        // Each bracket overwrites the colour of the one before, so a pair is judged by its second
        // bracket.
        foreground = selection.format.foreground().color();
    }
    QCOMPARE(found, marked);
    if (!marked.isEmpty()) {
        const QString name = mismatch ? "ParenthesesMismatch" : "Parentheses";
        QCOMPARE(foreground, QSyntaxStyle::darkStyle()->getFormat(name).foreground().color());
    }
}

void CodeEditorTest::visualizeSpacesSwitchesDocumentOption()
{
    QCodeEditor editor;
    editor.setPlainText("\tvar a;\n");
    QVERIFY(!editor.visualizeSpaces());
    // The document's option is checked besides the getter, because this flag is what makes Qt draw
    // the marks. It must be clear at first and clear again after switching off.
    QVERIFY(!(editor.document()->defaultTextOption().flags() & QTextOption::ShowTabsAndSpaces));
    editor.setVisualizeSpaces(true);
    QVERIFY(editor.visualizeSpaces());
    QVERIFY(editor.document()->defaultTextOption().flags() & QTextOption::ShowTabsAndSpaces);
    editor.setVisualizeSpaces(false);
    QVERIFY(!(editor.document()->defaultTextOption().flags() & QTextOption::ShowTabsAndSpaces));
}

void CodeEditorTest::wordWrapSwitch()
{
    QCodeEditor editor;
    QVERIFY(!editor.wordWrap());
    editor.resize(200, 200);
    editor.setPlainText(QString("word ").repeated(200));
    editor.setWordWrap(true);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The whole text is one block of 1000 characters, which cannot fit on one line in a window 200
    // pixels wide. The count is read after exposure because wrapping depends on the real viewport
    // width.
    QVERIFY(editor.document()->firstBlock().layout()->lineCount() > 1);
    editor.setWordWrap(false);
    // Lets pending events, such as a resize or a new layout, run before the lines are counted
    // again.
    QCoreApplication::processEvents();
    QCOMPARE(editor.document()->firstBlock().layout()->lineCount(), 1);
}

// Two syntax highlighters on one document would overwrite each other's formats, so a switch has to
// clear the document of the previous one. The replaced highlighter lives on the stack and is still
// queried afterwards, so the editor must not delete it.
void CodeEditorTest::highlighterSwitchDetachesPrevious()
{
    QCodeEditor editor;
    QZOSHighlighter script;
    QXMLHighlighter xml;
    editor.setHighlighter(&script);
    QCOMPARE(script.document(), editor.document());
    editor.setHighlighter(&xml);
    QCOMPARE(script.document(), nullptr);
    QCOMPARE(xml.document(), editor.document());
    // Text goes in while the XML highlighter is attached, so the detaching that follows happens on
    // a document that has been highlighted.
    editor.setPlainText("<bsp name=\"x\"><!-- note --></bsp>");
    editor.setHighlighter(nullptr);
    QCOMPARE(xml.document(), nullptr);
    QCOMPARE(editor.highlighter(), nullptr);
}

void CodeEditorTest::screenshots()
{
    // The macro has to expand to a string literal, because it is joined with the file name at
    // compile time.
    QFile script(QStringLiteral(ZORV_EXAMPLES_DIR "/traffic_light.zos"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    // The added lines make sure that the picture shows a comment over two lines, comment signs
    // inside a string and an include, whatever the example contains.
    const QString text = QString::fromUtf8(script.readAll())
                         + "\n/* block\n   comment */ var s = \"text // not a comment\";\n#include \"lib.zos\"\n";
    for (const bool dark : {false, true}) {
        Gallery gallery(dark ? "dark" : "light");
        QCodeEditor editor;
        QZOSHighlighter highlighter;
        editor.setHighlighter(&highlighter);
        editor.setSyntaxStyle(dark ? QSyntaxStyle::darkStyle() : QSyntaxStyle::defaultStyle());
        editor.setPlainText(text);
        editor.resize(640, 480);
        QTextCursor cursor = editor.textCursor();
        // The searched text has 12 characters, the last being the bracket, so adding 11 puts the
        // cursor directly before it and the picture shows a marked pair.
        cursor.setPosition(text.indexOf("var ticksIn(") + 11);
        editor.setTextCursor(cursor);
        // An empty result counts as a failed save. The look of the picture is not compared with
        // anything.
        QVERIFY(!gallery.save(&editor, "codeeditor").isEmpty());

        QCodeEditor xmlEditor;
        QXMLHighlighter xml;
        xmlEditor.setHighlighter(&xml);
        xmlEditor.setSyntaxStyle(dark ? QSyntaxStyle::darkStyle() : QSyntaxStyle::defaultStyle());
        xmlEditor.setVisualizeSpaces(true);
        // The sample has a comment over two lines, an entity and a leading tab, which is drawn
        // because spaces are visualized.
        xmlEditor.setPlainText("<?xml version=\"1.0\"?>\n<!-- a board\n     package -->\n<bsp name=\"Demo\">\n"
                               "\t<define name=\"LED\" value=\"1\"/>&amp;\n</bsp>\n");
        xmlEditor.resize(480, 200);
        QVERIFY(!gallery.save(&xmlEditor, "codeeditor_xml").isEmpty());
    }
}

QTEST_MAIN(CodeEditorTest)
#include "tst_codeeditor.moc"
