// Find and replace in the script editor: incremental search, Next and
// Previous with wrap-around, Replace and Replace All, whole words and regular
// expressions, and the document's modified flag.
#include "QCodeEditor.h"
#include "ZorvFindReplace.h"

#include <QTest>

namespace {

// Character offsets into the document, with end one past the last selected character. start is
// never greater than end, whichever way the selection was made.
struct Selection {
    int start;
    int end;
};

Selection selection(const QTextEdit &editor)
{
    return {editor.textCursor().selectionStart(), editor.textCursor().selectionEnd()};
}

// Sets the anchor first and then moves only the position, which selects the text between them.
// Equal values give a bare cursor. textCursor() returns a copy, so the change takes effect only
// through setTextCursor().
void place(QTextEdit &editor, int anchor, int position)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

} // namespace

// Each test builds its own finder on the editor that init() has just made, so neither search
// position nor options carry over.
class EditorFindTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void typingSearchesIgnoringCase();
    void missingTextLeavesSelection();
    void previousWrapsToLastMatch();
    void previousBeforeAnySearchStartsAtCursor();
    void nextAndPreviousWalk_data();
    void nextAndPreviousWalk();
    void replaceFollowsTheSearchCaseRule_data();
    void replaceFollowsTheSearchCaseRule();
    void replaceSkipsNoOccurrence();
    void replaceAll_data();
    void replaceAll();
    void replaceAllIsOneUndoStep();
    void searchingNeverModifies();
    void invalidExpressionFindsNothing();
    void emptyMatchesAreSkipped();
    void readOnlyEditorIsNotReplaced();

private:
    QScopedPointer<QCodeEditor> m_editor;
};

// Qt Test calls this before each test function and again before each data row. reset() deletes the
// previous editor, whose finder was local to the finished slot and is already gone.
void EditorFindTest::init()
{
    m_editor.reset(new QCodeEditor);
}

void EditorFindTest::typingSearchesIgnoringCase()
{
    // Offsets used below: "AB" covers 3 to 5 and "ab" covers 6 to 8.
    m_editor->setPlainText("xx AB ab");
    ZorvFindReplace finder(m_editor.data());
    QCOMPARE(finder.position(), -1);
    QVERIFY(finder.searchAsTyped("a"));
    QCOMPARE(m_editor->textCursor().selectedText(), QStringLiteral("A"));
    // A longer text is searched from the start of the current match, not from its end. Otherwise
    // typing "b" after "a" would jump from 3 to the match at 6.
    QVERIFY(finder.searchAsTyped("ab")); // grows in place
    QCOMPARE(selection(*m_editor).start, 3);
    QCOMPARE(m_editor->textCursor().selectedText(), QStringLiteral("AB"));
    QVERIFY(finder.next("ab"));
    QCOMPARE(selection(*m_editor).start, 6);
    QVERIFY(finder.next("ab")); // wraps
    QCOMPARE(selection(*m_editor).start, 3);
    // The position is the end of the last match: it starts at 3 and is two characters long. Before
    // any search it is -1.
    QCOMPARE(finder.position(), 5);
}

void EditorFindTest::missingTextLeavesSelection()
{
    m_editor->setPlainText("one two three");
    place(*m_editor, 4, 7);
    ZorvFindReplace finder(m_editor.data());
    QVERIFY(!finder.searchAsTyped("four"));
    // Next and Previous wrap round the document, so they fail only when the text occurs nowhere.
    // The selection from 4 to 7 must then stay as it was.
    QVERIFY(!finder.next("four"));
    QVERIFY(!finder.previous("four"));
    QCOMPARE(selection(*m_editor).start, 4);
    QCOMPARE(selection(*m_editor).end, 7);
    QVERIFY(!finder.searchAsTyped(QString())); // an emptied field changes nothing
    QCOMPARE(m_editor->textCursor().selectedText(), QStringLiteral("two"));
}

void EditorFindTest::previousWrapsToLastMatch()
{
    m_editor->setPlainText("ab ab ab");
    ZorvFindReplace finder(m_editor.data());
    QVERIFY(finder.searchAsTyped("ab"));
    QCOMPARE(selection(*m_editor).start, 0);
    // No match lies before offset 0, so the search goes on from the end of the document and takes
    // the match at 6.
    QVERIFY(finder.previous("ab"));
    QCOMPARE(selection(*m_editor).start, 6);
    QVERIFY(finder.previous("ab"));
    QCOMPARE(selection(*m_editor).start, 3);
}

void EditorFindTest::previousBeforeAnySearchStartsAtCursor()
{
    m_editor->setPlainText("ab ab ab");
    // The cursor stands just before the third "ab". Going back from there gives 3, whereas a
    // search that started at the document's end would give 6.
    place(*m_editor, 6, 6);
    ZorvFindReplace finder(m_editor.data());
    QVERIFY(finder.previous("ab"));
    QCOMPARE(selection(*m_editor).start, 3);
}

void EditorFindTest::nextAndPreviousWalk_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("steps");        // n = next, p = previous
    QTest::addColumn<QList<int>>("starts");    // selection start after each step
    QTest::newRow("plain") << "var a; var b;" << "VAR" << false << false << false << "nnn" << QList<int>{0, 7, 0};
    // Only offset 4 matches exactly, so the second step wraps round and selects the same match
    // again.
    QTest::newRow("case sensitive") << "Var var VAR" << "var" << true << false << false << "nn" << QList<int>{4, 4};
    // After the match from 5 to 7 the search goes on at 7, where a single x is left. The
    // overlapping pair at 6 is therefore not found, and the third step wraps to 2.
    QTest::newRow("inside words") << "x xx xxx" << "xx" << false << false << false << "nnn" << QList<int>{2, 5, 2};
    // "xxx" at 5 is passed over because the match would end inside a word.
    QTest::newRow("whole words") << "x xx xxx xx" << "xx" << false << true << false << "nnp" << QList<int>{2, 9, 2};
    QTest::newRow("regex") << "PA0 PB12 PC3" << "P[A-C][0-9]+" << false << false << true << "nnnn" << QList<int>{0, 4, 9, 0};
    QTest::newRow("regex case") << "pa0 PA1" << "PA[0-9]" << true << false << true << "nn" << QList<int>{4, 4};
    QTest::newRow("regex whole words") << "ab abc ab" << "ab" << false << true << true << "nnp" << QList<int>{0, 7, 0};
    // Going backwards must still give whole matches: "333" from 8, not just its last digit at 10.
    // The cursor starts at 0, so the first step already wraps.
    QTest::newRow("regex backwards") << "a1 b22 c333" << "[0-9]+" << false << false << true << "pppp" << QList<int>{8, 4, 1, 8};
    QTest::newRow("across lines") << "if\nx\nif" << "if" << false << false << false << "nnp" << QList<int>{0, 5, 0};
}

void EditorFindTest::nextAndPreviousWalk()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeWords);
    QFETCH(bool, regex);
    QFETCH(QString, steps);
    QFETCH(QList<int>, starts);

    m_editor->setPlainText(text);
    ZorvFindReplace finder(m_editor.data());
    finder.setOptions({caseSensitive, wholeWords, regex});
    QList<int> found;
    for (const QChar step : steps) {
        // A failed step ends the row here. Every letter other than n counts as previous.
        QVERIFY(step == 'n' ? finder.next(find) : finder.previous(find));
        found << selection(*m_editor).start;
    }
    QCOMPARE(found, starts);
}

// Replace and Replace All take the same matches as the search: letters
// compared without case by default, exactly with the case option.
void EditorFindTest::replaceFollowsTheSearchCaseRule_data()
{
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("afterReplace");
    QTest::addColumn<QString>("afterReplaceAll");
    // Without case, Replace changes "AB" at 3 and Replace All both words. With case, only "ab" at
    // 6 is a match, so both end with the same text.
    QTest::newRow("ignoring case") << false << "xx cd ab" << "xx cd cd";
    QTest::newRow("matching case") << true << "xx AB cd" << "xx AB cd";
}

void EditorFindTest::replaceFollowsTheSearchCaseRule()
{
    QFETCH(bool, caseSensitive);
    QFETCH(QString, afterReplace);
    QFETCH(QString, afterReplaceAll);
    m_editor->setPlainText("xx AB ab");
    ZorvFindReplace finder(m_editor.data());
    finder.setOptions({caseSensitive, false, false});
    // The first match the search selects is the one Replace replaces.
    QVERIFY(finder.searchAsTyped("ab"));
    QCOMPARE(m_editor->textCursor().selectedText(), caseSensitive ? QStringLiteral("ab") : QStringLiteral("AB"));
    // Replace works on the selection that the search has just left, so the two calls belong
    // together in this order.
    QVERIFY(finder.replace("ab", "cd"));
    QCOMPARE(m_editor->toPlainText(), afterReplace);
    // A selection the search would not select is no match.
    m_editor->setPlainText("xx AB ab");
    // Selects "AB" by hand, without a search. With the case option on, replace() must return false
    // because this text is no match.
    place(*m_editor, 3, 5);
    QCOMPARE(finder.replace("ab", "cd"), !caseSensitive);
    // The replace() above has changed the text in one of the two rows, so the count needs a fresh
    // document.
    m_editor->setPlainText("xx AB ab");
    QCOMPARE(finder.replaceAll("ab", "cd"), caseSensitive ? 1 : 2);
    QCOMPARE(m_editor->toPlainText(), afterReplaceAll);
}

// After each replacement the search goes on behind the inserted text. "a a a" becomes "aa a a"
// with the match at 3 selected, then "aa aa a" with 6. After the third replacement it wraps to 0,
// into text inserted earlier.
void EditorFindTest::replaceSkipsNoOccurrence()
{
    m_editor->setPlainText("a a a");
    place(*m_editor, 0, 1);
    ZorvFindReplace finder(m_editor.data());
    QStringList states;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(finder.replace("a", "aa"));
        states << m_editor->toPlainText() + "|" + QString::number(selection(*m_editor).start);
    }
    QCOMPARE(states, QStringList({"aa a a|3", "aa aa a|6", "aa aa aa|0"}));
}

void EditorFindTest::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");
    // The replacement contains the search text. Replace All must continue after what it inserted,
    // or it would match its own output without end.
    QTest::newRow("contains the search text") << "a a a" << "a" << "aa" << false << false << "aa aa aa" << 3;
    QTest::newRow("grows around it") << "ab\nab" << "ab" << "xabx" << false << false << "xabx\nxabx" << 2;
    // The replacement goes in as written and does not take over the case of the text it replaces.
    QTest::newRow("ignores case") << "Led led LED" << "led" << "lamp" << false << false << "lamp lamp lamp" << 3;
    QTest::newRow("whole words") << "led leds led" << "led" << "lamp" << true << false << "lamp leds lamp" << 2;
    QTest::newRow("to empty") << "x1x2x" << "x" << "" << false << false << "12" << 3;
    // Group 1 takes the "PA" and group 2 the "0", so "\\1\\2.MODE" builds PA0.MODE. The escaped
    // dot in the pattern matches only a real dot.
    QTest::newRow("regex groups") << "PA0.VALUE = PB1.VALUE;" << "(P[A-I])([0-9]+)\\.VALUE" << "\\1\\2.MODE"
                                  << false << true << "PA0.MODE = PB1.MODE;" << 2;
    // In expression mode a backslash introduces a group reference, so two in the replacement stand
    // for a single one in the text.
    QTest::newRow("regex backslash") << "a-b" << "-" << "\\\\" << false << true << "a\\b" << 1;
    QTest::newRow("none") << "abc" << "z" << "y" << false << false << "abc" << 0;
}

void EditorFindTest::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(bool, wholeWords);
    QFETCH(bool, regex);
    QFETCH(QString, expected);
    QFETCH(int, count);
    m_editor->setPlainText(text);
    ZorvFindReplace finder(m_editor.data());
    finder.setOptions({false, wholeWords, regex});
    QCOMPARE(finder.replaceAll(find, replacement), count);
    QCOMPARE(m_editor->toPlainText(), expected);
}

void EditorFindTest::replaceAllIsOneUndoStep()
{
    m_editor->setPlainText("a a a");
    // With an empty undo history, a single undo() can bring back all three letters only if the
    // replacements were recorded as one step.
    m_editor->document()->clearUndoRedoStacks();
    ZorvFindReplace finder(m_editor.data());
    QCOMPARE(finder.replaceAll("a", "b"), 3);
    QVERIFY(m_editor->document()->isModified());
    m_editor->undo();
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("a a a"));
}

void EditorFindTest::searchingNeverModifies()
{
    m_editor->setPlainText("abc abc");
    // Starts from a clean flag, so the check after the three searches can only fail through the
    // searches themselves.
    m_editor->document()->setModified(false);
    ZorvFindReplace finder(m_editor.data());
    QVERIFY(finder.searchAsTyped("b"));
    QVERIFY(finder.next("b"));
    QVERIFY(finder.previous("b"));
    QVERIFY(!m_editor->document()->isModified());
    // An edited document stays modified.
    QVERIFY(finder.replace("b", "x"));
    // The opposite direction: a search after a real edit must not clear the flag.
    QVERIFY(finder.next("b"));
    QVERIFY(m_editor->document()->isModified());
}

void EditorFindTest::invalidExpressionFindsNothing()
{
    m_editor->setPlainText("a(b");
    ZorvFindReplace finder(m_editor.data());
    finder.setOptions({false, false, true});
    // The unclosed group makes the expression invalid. Next and Replace All treat it as finding
    // nothing and leave the text alone.
    QVERIFY(!finder.isValidPattern("a("));
    QVERIFY(!finder.next("a("));
    QCOMPARE(finder.replaceAll("a(", "x"), 0);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("a(b"));
    // Default options switch expressions off, so the same "a(" is now searched letter by letter
    // and found at 0.
    finder.setOptions({});
    QVERIFY(finder.isValidPattern("a(")); // plain text is never a pattern
    QVERIFY(finder.next("a("));
}

void EditorFindTest::emptyMatchesAreSkipped()
{
    m_editor->setPlainText("ab\n\nb");
    ZorvFindReplace finder(m_editor.data());
    finder.setOptions({false, false, true});
    // "b*" also matches the empty string at 0, before the "a". Such matches are passed over, so
    // the first hit is the "b" at 1 and the next one the "b" at 4, beyond the empty line.
    QVERIFY(finder.next("b*"));
    QCOMPARE(selection(*m_editor).start, 1);
    QVERIFY(finder.next("b*"));
    QCOMPARE(selection(*m_editor).start, 4);
    QVERIFY(finder.previous("b*"));
    QCOMPARE(selection(*m_editor).start, 1);
    QCOMPARE(finder.replaceAll("b*", "c"), 2);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("ac\n\nc"));
    // The expression fits only an empty line. Either answer is accepted, as long as a reported
    // match does not select nothing.
    QVERIFY(!finder.next("^$") || selection(*m_editor).start != selection(*m_editor).end);
    QCOMPARE(finder.replaceAll("x*", "y"), 0); // only empty matches: nothing, no hang
}

void EditorFindTest::readOnlyEditorIsNotReplaced()
{
    m_editor->setPlainText("a a");
    m_editor->setReadOnly(true);
    ZorvFindReplace finder(m_editor.data());
    QVERIFY(finder.next("a"));
    // A match is selected at this point, so the refusal comes from the read-only state. A
    // read-only QTextEdit still accepts edits made through a QTextCursor, so the finder has to
    // refuse by itself.
    QVERIFY(!finder.replace("a", "b"));
    QCOMPARE(finder.replaceAll("a", "b"), 0);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("a a"));
}

// The editor is a widget and needs an application object, which this macro creates before it runs
// the slots.
QTEST_MAIN(EditorFindTest)
#include "tst_editor_find.moc"
