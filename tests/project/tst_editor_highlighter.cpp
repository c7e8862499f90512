// Script highlighting: the format every token of a sample script ends with.
#include "ZorvProjectResources.h"
#include "QCodeEditor.h"
#include "QSyntaxStyle.h"
#include "QXMLHighlighter.h"
#include "QZOSHighlighter.h"

#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The position in this list is the code for a format: distinctStyleXml() writes index + 1 as the
// blue value and formatAt() turns it back. Both use the same list, so they stay in step when it
// changes.
const QStringList formatNames = {"Preprocessor", "String", "Type", "Function", "Keyword",
                                 "PrimitiveType", "Number", "Comment"};

// A style that gives every format a colour of its own, so the painted colour
// names the format.
QString distinctStyleXml()
{
    // Each colour is its number as two hexadecimal digits: "Preprocessor" becomes #000001 and
    // "Comment", the eighth name, #000008. Counting from 1 keeps black free for text that has no
    // colour from this style.
    QString xml = "<style-scheme version=\"1.0\" name=\"Probe\">";
    for (int i = 0; i < formatNames.size(); ++i)
        xml += QString("<style name=\"%1\" foreground=\"#0000%2\"/>").arg(formatNames[i]).arg(i + 1, 2, 10, QChar('0'));
    return xml + "</style-scheme>";
}

// Reads the ranges the highlighter laid over the block's layout, not the document's own character
// formats. An empty result means that no range covers the column, and "?" means a colour outside
// the style.
QString formatAt(const QTextBlock &block, int column)
{
    QString name;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        // There is no break after a hit, so the last range covering the column decides.
        if (column >= range.start && column < range.start + range.length) {
            const int index = range.format.foreground().color().blue() - 1;
            name = formatNames.value(index, "?");
        }
    }
    return name;
}

} // namespace

// The style and the sample script are loaded once and shared. Each test makes its own highlighter
// and document, since painted formats and block states belong to those.
class EditorHighlighterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tokenFormats_data();
    void tokenFormats();
    void rulesFollowLanguageResource();
    void unclosedCommentRunsToClosingBlock();
    void editingReopensComment();
    void withoutLanguageResourceOnlyFixedPatterns();
    void packageXmlFormats_data();
    void packageXmlFormats();

private:
    QSyntaxStyle m_style;
    QStringList m_lines;
};

// The resources come first because a highlighter takes its word rules from the language definition
// when it is constructed. One made earlier would have none.
void EditorHighlighterTest::initTestCase()
{
    zorvProjectInitResources(); // the language definition the program ships
    QVERIFY(m_style.load(distinctStyleXml()));
    QFile file(ZORV_EDITOR_TEST_DATA "/sample.zos");
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_lines = QString::fromUtf8(file.readAll()).split('\n');
}

void EditorHighlighterTest::tokenFormats_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<QString>("format");

    // line counts from 1, as in the sample file. occurrence counts from 0 and picks among repeated
    // finds of the token in that line. An empty format means the token must stay unpainted.
    struct Case {
        int line;
        const char *token;
        int occurrence;
        const char *format;
    };
    // Several rows fix the order in which rules run: where two patterns cover the same text, the
    // expected format is that of the later one.
    const Case cases[] = {
        {1, "#include ", 0, "Preprocessor"},
        {1, "\"board.zos\"", 0, "String"},
        {2, "#include", 0, "Preprocessor"},
        {2, "<timers.zos>", 0, "String"},
        {3, "#define", 0, "Preprocessor"},
        {3, "LED", 0, ""},
        {3, "0x1F", 0, "Number"},
        {4, "var", 0, "PrimitiveType"},     // declaration type, then the word rule
        {4, "counter", 0, ""},
        {4, "012", 0, "Number"},            // octal
        {5, "var", 0, "PrimitiveType"},     // painted over the call's "Type"
        {5, "main", 0, "Function"},
        {5, "(", 0, ""},
        {7, "0x1F", 0, "Number"},
        {8, "if", 0, "Keyword"},            // call pattern first, keyword over it
        {8, "1", 0, "Number"},
        {8, ".", 0, ""},
        {8, "5", 0, "Number"},
        {9, "while", 0, "Keyword"},
        {9, "10", 0, "Number"},
        {10, "memcmp", 0, "Function"},
        {10, "LED", 0, ""},
        {10, "sizeof", 0, "Keyword"},
        {11, "nop", 0, ""},                 // offered by completion, not a language word
        {12, "\"http:", 0, "String"},
        {12, "//example\"", 0, "Comment"},  // the comment rule runs after the string rule
        {13, "\"a ", 0, "String"},
        {13, "/* b\"", 0, "Comment"},       // a string can open a block comment
        {14, "still", 0, "Comment"},
        {14, "42", 0, "Comment"},
        {15, "end */", 0, "Comment"},
        {15, "var", 0, "PrimitiveType"},
        {15, "7", 0, "Number"},
        {16, "timer", 0, "Function"},
        {16, "100", 0, "Number"},
        {16, "_exti", 0, "Function"},
        {16, "foo", 0, "Type"},             // the word before a declared name
        {16, "bar", 0, ""},
        {17, "return", 0, "Keyword"},
        {17, "x1", 0, ""},                  // digits inside a name are no number
        {17, "09", 0, ""},                  // neither octal nor decimal
        {17, "0", 2, "Number"},
        {17, "0XaB", 0, "Number"},
        {17, "// done", 0, "Comment"},
    };
    for (const Case &c : cases) {
        // The occurrence is part of the row name, so two rows for the same token in one line would
        // still have different names.
        QTest::addRow("%d %s #%d", c.line, c.token, c.occurrence)
            << c.line << QString(c.token) << c.occurrence << QString(c.format);
    }
}

void EditorHighlighterTest::tokenFormats()
{
    QFETCH(int, line);
    QFETCH(QString, token);
    QFETCH(int, occurrence);
    QFETCH(QString, format);

    QCodeEditor editor;
    QZOSHighlighter highlighter;
    editor.setHighlighter(&highlighter);
    editor.setSyntaxStyle(&m_style);
    editor.setPlainText(m_lines.join('\n'));

    const QTextBlock block = editor.document()->findBlockByNumber(line - 1);
    const QString text = block.text();
    int column = -1;
    // Starting from -1, the first search begins at column 0 and each later one a single character
    // after the last find. Occurrence 2 therefore takes three searches. Text inside longer tokens
    // counts too, so a "0" within another number is one of the finds.
    for (int i = 0; i <= occurrence; ++i) {
        column = text.indexOf(token, column + 1);
        QVERIFY2(column >= 0, qPrintable(text));
    }
    // Each visible character is checked, so a token that is painted only in part fails. Blanks are
    // skipped, as in "#include ", whose last character is a space.
    for (int i = 0; i < token.size(); ++i) {
        if (token.at(i).isSpace())
            continue;
        QCOMPARE(formatAt(block, column + i), format);
    }
}

void EditorHighlighterTest::rulesFollowLanguageResource()
{
    QZOSHighlighter highlighter;
    const auto &rules = highlighter.highlightRules();
    // The sum gives the positions used below: the second word group starts at 18, the third at 18
    // + 14 = 32, and the four fixed patterns at 33.
    QCOMPARE(rules.size(), 18 + 14 + 1 + 4);
    QCOMPARE(rules.first().formatName, QStringLiteral("Function"));
    // The word boundaries keep the rule from matching inside a longer name.
    QCOMPARE(rules.first().pattern.pattern(), QStringLiteral("\\b_exti\\b"));
    QCOMPARE(rules.at(18).formatName, QStringLiteral("Keyword"));
    QCOMPARE(rules.at(32).pattern.pattern(), QStringLiteral("\\bvar\\b"));
    QCOMPARE(rules.at(33).formatName, QStringLiteral("Number"));
    QCOMPARE(rules.last().formatName, QStringLiteral("Comment"));
    // An invalid QRegularExpression matches nothing, so without this check a broken rule would
    // only show as missing colour.
    for (const auto &rule : rules)
        QVERIFY2(rule.pattern.isValid(), qPrintable(rule.pattern.pattern()));
}

void EditorHighlighterTest::unclosedCommentRunsToClosingBlock()
{
    QTextDocument document("a /* open\nb\nc */ d\ne");
    QZOSHighlighter highlighter;
    highlighter.setSyntaxStyle(&m_style);
    highlighter.setDocument(&document);
    // setDocument() merely queues the first pass for the event loop, which does not run here, so
    // the formats have to be produced explicitly.
    highlighter.rehighlight();
    // State 1 means that a comment is still open at the end of the block, and the next block
    // starts inside it. The third block closes the comment and ends with 0.
    const QList<int> states = {1, 1, 0, 0};
    for (int i = 0; i < states.size(); ++i)
        QCOMPARE(document.findBlockByNumber(i).userState(), states[i]);
    QCOMPARE(formatAt(document.findBlockByNumber(1), 0), QStringLiteral("Comment"));
    QCOMPARE(formatAt(document.findBlockByNumber(2), 3), QStringLiteral("Comment"));
    QCOMPARE(formatAt(document.findBlockByNumber(2), 5), QString());
    QCOMPARE(formatAt(document.findBlockByNumber(3), 0), QString());

    // A closing needs its own two characters after the opening.
    document.setPlainText("a /*/ b */ c /**/ d");
    highlighter.rehighlight();
    const QTextBlock line = document.firstBlock();
    QCOMPARE(formatAt(line, 0), QString());
    QCOMPARE(formatAt(line, 6), QStringLiteral("Comment"));
    QCOMPARE(formatAt(line, 11), QString());
    QCOMPARE(formatAt(line, 16), QStringLiteral("Comment"));
    QCOMPARE(formatAt(line, 18), QString());
    QCOMPARE(line.userState(), 0);
}

void EditorHighlighterTest::editingReopensComment()
{
    QCodeEditor editor;
    QZOSHighlighter highlighter;
    editor.setHighlighter(&highlighter);
    editor.setSyntaxStyle(&m_style);
    editor.setPlainText("x\nvar a;\nvar b;");
    QCOMPARE(formatAt(editor.document()->findBlockByNumber(2), 0), QStringLiteral("PrimitiveType"));
    QTextCursor cursor(editor.document());
    // Only the first block is edited, yet the third must change: a block that ends in a new state
    // causes the following one to be painted again, and so on down the document.
    cursor.insertText("/* ");
    QCOMPARE(formatAt(editor.document()->findBlockByNumber(2), 0), QStringLiteral("Comment"));
    cursor.deletePreviousChar();
    cursor.deletePreviousChar();
    QCOMPARE(formatAt(editor.document()->findBlockByNumber(2), 0), QStringLiteral("PrimitiveType"));
}

void EditorHighlighterTest::withoutLanguageResourceOnlyFixedPatterns()
{
    // The language definition comes from the project library's resources.
    Q_CLEANUP_RESOURCE(project);
    // Confirms that the definition is really gone, as the checks below would otherwise test the
    // normal rules.
    QVERIFY(!QFile::exists(":/languages/zos.xml"));
    {
        // Built after the resource was removed, so its list of word rules is empty. The patterns
        // for declarations, calls and comments still work without it.
        QZOSHighlighter highlighter;
        QVERIFY(highlighter.highlightRules().isEmpty());
        QTextDocument document("var main() { if (x) return 1; } /* c */");
        highlighter.setSyntaxStyle(&m_style);
        highlighter.setDocument(&document);
        highlighter.rehighlight();
        const QTextBlock block = document.firstBlock();
        // The declaration pattern alone paints "var" here. With the language definition loaded,
        // the word rule would paint it "PrimitiveType" afterwards.
        QCOMPARE(formatAt(block, 0), QStringLiteral("Type"));      // no word rules now
        QCOMPARE(formatAt(block, 4), QStringLiteral("Function"));
        QCOMPARE(formatAt(block, 13), QStringLiteral("Function")); // "if" is just a call
        QCOMPARE(formatAt(block, 27), QString());                  // no number rule
        // Column 34 is the blank after the opening: a comment is painted as a whole, spaces
        // included.
        QCOMPARE(formatAt(block, 34), QStringLiteral("Comment"));
    }
    // Registers the resource again, so the slots that follow find the language definition in place
    // as before.
    Q_INIT_RESOURCE(project);
    QVERIFY(QFile::exists(":/languages/zos.xml"));
}

// Lines count from 0 here, unlike in tokenFormats_data(), and go to findBlockByNumber() unchanged.
void EditorHighlighterTest::packageXmlFormats_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("format");
    QTest::newRow("declaration") << 0 << "<?xml version=\"1.0\"?>" << "Preprocessor";
    QTest::newRow("comment") << 1 << "<!-- pins" << "Comment";
    // The comment opened in the block before, so this row passes only if the open state is carried
    // over the line end.
    QTest::newRow("comment goes on") << 2 << "A to I -->" << "Comment";
    QTest::newRow("element") << 3 << "<Peripheral" << "Keyword";
    QTest::newRow("attribute") << 3 << "name" << "Type";
    QTest::newRow("value") << 3 << "\"PXn\"" << "String";
    QTest::newRow("tag end") << 3 << ">" << "Keyword";
    QTest::newRow("text") << 4 << "GPIO" << "";
    QTest::newRow("entity") << 4 << "&amp;" << "Number";
    QTest::newRow("closing element") << 4 << "</Note>" << "Keyword";
}

void EditorHighlighterTest::packageXmlFormats()
{
    QFETCH(int, line);
    QFETCH(QString, token);
    QFETCH(QString, format);
    QCodeEditor editor;
    QXMLHighlighter highlighter;
    editor.setSyntaxStyle(&m_style);
    editor.setPlainText("<?xml version=\"1.0\"?>\n<!-- pins\n     A to I -->\n"
                        "<Peripheral name=\"PXn\" template=\"true\">\n<Note>GPIO &amp; more</Note>");
    // Attached after the style and the text, the reverse of tokenFormats(). The checks follow at
    // once without an event loop, so the existing text must already be painted when this call
    // returns.
    editor.setHighlighter(&highlighter);
    const QTextBlock block = editor.document()->findBlockByNumber(line);
    const int column = block.text().indexOf(token);
    QVERIFY2(column >= 0, qPrintable(block.text()));
    for (int i = 0; i < token.size(); ++i) {
        if (!token.at(i).isSpace())
            QCOMPARE(formatAt(block, column + i), format);
    }
}

QTEST_MAIN(EditorHighlighterTest)
#include "tst_editor_highlighter.moc"
