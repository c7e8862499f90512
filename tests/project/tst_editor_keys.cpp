// The script editor's keys: block indentation, outdenting, automatic
// indentation and brackets, and completion of dotted words in the popup.
#include "ZorvProjectResources.h"
#include "Bsp.h"
#include "QCodeEditor.h"
#include "QZorvExtendedCompleter.h"

#include <QAbstractItemView>
#include <QTest>

namespace {

// QTextCursor::selectedText() puts U+2029 between lines where toPlainText() puts a newline.
const QChar ParagraphSeparator(0x2029);

// An anchor equal to the position sets a plain caret with nothing selected. An anchor greater than
// the position makes a backwards selection, with the caret at its start.
void setSelection(QTextEdit *editor, int anchor, int position)
{
    // textCursor() returns a copy, so the moves below have no effect on the editor until
    // setTextCursor() hands the copy back.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

// Turns the paragraph separators into newlines, so expected selections can be written like
// ordinary text and compared with toPlainText().
QString selected(const QTextEdit *editor)
{
    return editor->textCursor().selectedText().replace(ParagraphSeparator, QLatin1Char('\n'));
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so no row sees
// the text, settings or undo history of another. The editing tests work on the bare editor; the
// completion tests first build a completer and attach it.
class EditorKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void blockIndentation_data();
    void blockIndentation();
    void repeatedTabKeepsSelection();
    void tabWithoutSelection_data();
    void tabWithoutSelection();
    void backtabOutdentsCurrentLine_data();
    void backtabOutdentsCurrentLine();
    void enter_data();
    void enter();
    void autoParentheses_data();
    void autoParentheses();
    void quoteStepsOnlyOverInsertedOne();
    void undoRevertsBlockIndentInOneStep();

    void completionOpensAfterTwoCharacters();
    void dottedWordListsRegisters();
    void chosenRegisterReplacesDottedWord();
    void underscoreWordsComplete_data();
    void underscoreWordsComplete();
    void dotAfterChosenEntryListsItsChildren();
    void dotAfterNonWordClosesPopup();
    void ctrlSpaceOpensForOneCharacter();
    void tabInOpenPopupCompletesInsteadOfIndenting();
    void escapeClosesPopup();

private:
    void typeInto(const QString &text);

    // Loaded once and shared by the completion tests, which hand its address to their completers.
    // It is declared before the completer and therefore destroyed after it.
    zorv::Bsp m_bsp;
    QScopedPointer<QCodeEditor> m_editor;
    // Stays null unless a test attaches completion.
    QScopedPointer<QZorvExtendedCompleter> m_completer;
};

void EditorKeysTest::initTestCase()
{
    zorvProjectInitResources(); // the language definition the program ships
    std::string error;
    // The loader's message becomes the failure text. A failure here stops the whole run, since Qt
    // Test skips the tests when initTestCase() fails.
    QVERIFY2(m_bsp.load(ZORV_RESOURCES_DIR "/Emulator.zbsp", &error), error.c_str());
}

void EditorKeysTest::init()
{
    m_editor.reset(new QCodeEditor);
    m_editor->resize(500, 300);
    m_editor->show();
    // The second wait runs only if the window did not become active. Being exposed is then enough,
    // for platforms that do not activate windows.
    QVERIFY(QTest::qWaitForWindowActive(m_editor.data()) || QTest::qWaitForWindowExposed(m_editor.data()));
    m_editor->setFocus();
}

void EditorKeysTest::cleanup()
{
    // The editor goes first, so a completer attached to it outlives it.
    m_editor.reset();
    m_completer.reset();
}

// Sends each character as its own key click, so the editor's key handling runs as it does for a
// user; setPlainText() would bypass it. The keys go to the editor even while the popup is open.
// The text must be ASCII, because toLatin1() gives 0 for characters it cannot map.
void EditorKeysTest::typeInto(const QString &text)
{
    for (const QChar ch : text)
        QTest::keyClick(m_editor.data(), ch.toLatin1());
}

// Anchor and position are offsets into the text before the key, with each newline counting as one.
// "a\nbb\nc" is 6 long, so 0 to 6 selects all of it.
void EditorKeysTest::blockIndentation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("spaces");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("expectedSelection");

    const int tab = Qt::Key_Tab, backtab = Qt::Key_Backtab, none = Qt::NoModifier;
    QTest::newRow("tab three lines")
        << "a\nbb\nc" << 0 << 6 << true << tab << none << "    a\n    bb\n    c" << "    a\n    bb\n    c";
    // With a selection, a line loses its indent only if a full width of four spaces is there, so "
    // c" stays as it is. Without a selection Backtab does take two spaces, as
    // backtabOutdentsCurrentLine() shows.
    QTest::newRow("backtab three lines, two spaces stay")
        << "    a\n    bb\n  c" << 0 << 16 << true << backtab << none << "a\nbb\n  c" << "a\nbb\n  c";
    QTest::newRow("shift tab same as backtab")
        << "    a\n    b" << 0 << 11 << true << tab << int(Qt::ShiftModifier) << "a\nb" << "a\nb";
    QTest::newRow("tabs: tab")
        << "a\nb" << 0 << 3 << false << tab << none << "\ta\n\tb" << "\ta\n\tb";
    // The setting decides what Backtab removes from a block: with tabs in use a line's leading
    // spaces stay, and in the next row, with spaces in use, a leading tab stays.
    QTest::newRow("tabs: backtab leaves spaces")
        << "\ta\n    b" << 0 << 8 << false << backtab << none << "a\n    b" << "a\n    b";
    QTest::newRow("spaces: backtab leaves tab")
        << "\ta\n    b" << 0 << 8 << true << backtab << none << "\ta\nb" << "\ta\nb";
    // The first line is indented at the selection's start, not at the line's: from offset 2,
    // "abcd" becomes "ab    cd". The later lines are indented at their beginning.
    QTest::newRow("starts mid line")
        << "abcd\nef" << 2 << 7 << true << tab << none << "ab    cd\n    ef" << "    cd\n    ef";
    // Offset 4 is the start of the line "c", with none of its text selected. That line is indented
    // all the same, and the selection grows to take in its new four spaces.
    QTest::newRow("ends at line start indents that line too")
        << "a\nb\nc" << 0 << 4 << true << tab << none << "    a\n    b\n    c" << "    a\n    b\n    ";
    QTest::newRow("backwards selection")
        << "a\nb" << 3 << 0 << true << tab << none << "    a\n    b" << "    a\n    b";
}

void EditorKeysTest::blockIndentation()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(bool, spaces);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    QFETCH(QString, expectedSelection);

    m_editor->setTabReplace(spaces);
    m_editor->setPlainText(text);
    setSelection(m_editor.data(), anchor, position);
    QTest::keyClick(m_editor.data(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_editor->toPlainText(), expected);
    // The selection has to follow the edit and cover the inserted indentation, or a second Tab
    // would act on a different range.
    QCOMPARE(selected(m_editor.data()), expectedSelection);
}

// Two Tabs of width 2 give four spaces a line only if the first leaves all three lines selected.
// One Backtab then takes off a single width, back to two spaces.
void EditorKeysTest::repeatedTabKeepsSelection()
{
    m_editor->setTabReplaceSize(2);
    m_editor->setPlainText("x\ny\nz");
    setSelection(m_editor.data(), 0, 5);
    QTest::keyClick(m_editor.data(), Qt::Key_Tab);
    QTest::keyClick(m_editor.data(), Qt::Key_Tab);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("    x\n    y\n    z"));
    QTest::keyClick(m_editor.data(), Qt::Key_Backtab);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("  x\n  y\n  z"));
    QCOMPARE(selected(m_editor.data()), m_editor->toPlainText());
}

void EditorKeysTest::tabWithoutSelection_data()
{
    QTest::addColumn<bool>("spaces");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("four spaces") << true << 4 << "a    b";
    QTest::newRow("two spaces") << true << 2 << "a  b";
    QTest::newRow("tab") << false << 4 << "a\tb";
    // A width of 0 still inserts one space, so Tab is never without effect.
    QTest::newRow("zero width means one space") << true << 0 << "a b";
}

void EditorKeysTest::tabWithoutSelection()
{
    QFETCH(bool, spaces);
    QFETCH(int, width);
    QFETCH(QString, expected);
    m_editor->setTabReplace(spaces);
    m_editor->setTabReplaceSize(width);
    m_editor->setPlainText("ab");
    setSelection(m_editor.data(), 1, 1);
    QTest::keyClick(m_editor.data(), Qt::Key_Tab);
    QCOMPARE(m_editor->toPlainText(), expected);
}

// Without a selection Backtab removes up to four leading blanks from the caret's line, a tab
// counting as one character. In " \t \t\tx" the first four blanks go and one tab is left; in
// "\t\tx" both tabs go.
void EditorKeysTest::backtabOutdentsCurrentLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("six spaces") << "      x" << "  x";
    QTest::newRow("two spaces") << "  x" << "x";
    QTest::newRow("tabs") << "\t\tx" << "x";
    QTest::newRow("mixed beyond width") << " \t \t\tx" << "\tx";
    QTest::newRow("text first") << "x    " << "x    ";
}

void EditorKeysTest::backtabOutdentsCurrentLine()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    m_editor->setPlainText("first\n" + line + "\nlast");
    // "first\n" is 6 characters long, so this puts the caret at the end of the tested line. In the
    // row "x    " the blanks lie right before the caret and must stay, as only those at the line's
    // start count.
    setSelection(m_editor.data(), 6 + line.size(), 6 + line.size());
    QTest::keyClick(m_editor.data(), Qt::Key_Backtab);
    QCOMPARE(m_editor->toPlainText(), "first\n" + expected + "\nlast");
}

void EditorKeysTest::enter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("spaces");
    QTest::addColumn<bool>("autoIndent");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");
    // Enter between braces makes two breaks: the caret's line gets one level more and the closing
    // brace returns to the old indent. The text up to the brace is 12 long, the newline makes 13,
    // and eight spaces put the caret at 21.
    QTest::newRow("between braces")
        << "    if (x) {}" << 12 << true << true << "    if (x) {\n        \n    }" << 21;
    QTest::newRow("between braces, tabs")
        << "\tf() {}" << 6 << false << true << "\tf() {\n\t\t\n\t}" << 9;
    QTest::newRow("keeps indentation")
        << "    abc" << 7 << true << true << "    abc\n    " << 12;
    QTest::newRow("keeps indentation, tabs")
        << "\t\tabc" << 5 << false << true << "\t\tabc\n\t\t" << 8;
    // With automatic indentation off, Enter inserts a bare newline: no indent is copied and the
    // braces get no line between them.
    QTest::newRow("off")
        << "    a{}" << 6 << true << false << "    a{\n}" << 7;
}

void EditorKeysTest::enter()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(bool, spaces);
    QFETCH(bool, autoIndent);
    QFETCH(QString, expected);
    QFETCH(int, expectedCursor);
    m_editor->setTabReplace(spaces);
    m_editor->setAutoIndentation(autoIndent);
    m_editor->setPlainText(text);
    setSelection(m_editor.data(), cursor, cursor);
    QTest::keyClick(m_editor.data(), Qt::Key_Return);
    QCOMPARE(m_editor->toPlainText(), expected);
    QCOMPARE(m_editor->textCursor().position(), expectedCursor);
}

// The expected text shows whether a typed closer was inserted or stepped over. For "f(x)" the "("
// brings its ")" along, and the typed ")" only moves the caret from 3 to 4; inserting it would
// give "f(x))".
void EditorKeysTest::autoParentheses_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");
    QTest::newRow("open") << true << "(" << "()" << 1;
    QTest::newRow("step over closer") << true << "f(x)" << "f(x)" << 4;
    QTest::newRow("nested") << true << "{[(" << "{[()]}" << 3;
    QTest::newRow("nested closed") << true << "{[()]}" << "{[()]}" << 6;
    QTest::newRow("quote doubles") << true << "\"" << "\"\"" << 1;
    QTest::newRow("closing quote steps over") << true << "\"q\";" << "\"q\";" << 4;
    QTest::newRow("two strings") << true << "f(\"a\", \"b\")" << "f(\"a\", \"b\")" << 11;
    QTest::newRow("empty string") << true << "\"\"" << "\"\"" << 2;
    // The second quote steps over the inserted closer to position 3. Nothing is left to step over,
    // so the third opens a new pair and the caret ends inside it at 4.
    QTest::newRow("quote after string opens") << true << "\"a\"\"" << "\"a\"\"\"" << 4;
    QTest::newRow("single quotes step over") << true << "'a'" << "'a'" << 3;
    QTest::newRow("single quote") << true << "'" << "''" << 1;
    QTest::newRow("lone closer") << true << ")" << ")" << 1;
    QTest::newRow("off") << false << "(x" << "(x" << 2;
}

void EditorKeysTest::autoParentheses()
{
    QFETCH(bool, enabled);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int, expectedCursor);
    m_editor->setAutoParentheses(enabled);
    typeInto(typed);
    QCOMPARE(m_editor->toPlainText(), expected);
    QCOMPARE(m_editor->textCursor().position(), expectedCursor);
}

// Only a closer the editor inserted is stepped over: before a quote that was
// there already, a typed quote opens a pair as usual.
void EditorKeysTest::quoteStepsOnlyOverInsertedOne()
{
    m_editor->setPlainText("say \"hi\"");
    QTextCursor cursor = m_editor->textCursor();
    // Offset 4 is right before the quote that opens "hi".
    cursor.setPosition(4);
    m_editor->setTextCursor(cursor);
    typeInto("\"");
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("say \"\"\"hi\""));
    QCOMPARE(m_editor->textCursor().position(), 5);
    // The x moves the caret to 6, in front of the closer inserted above; the quote then steps over
    // it to 7 and adds nothing.
    typeInto("x\"");
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("say \"x\"\"hi\""));
    QCOMPARE(m_editor->textCursor().position(), 7);
    // A deleted closer is forgotten: the next quote opens again.
    typeInto("\"");
    // Removes the closer just inserted at offset 8, which brings the original quote next to the
    // caret. The quote typed next must not take that one for its closer, so a new pair goes in and
    // the caret moves to 9.
    QTest::keyClick(m_editor.data(), Qt::Key_Delete);
    typeInto("\"");
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("say \"x\"\"\"\"\"hi\""));
    QCOMPARE(m_editor->textCursor().position(), 9);
}

// One undo must take back all three lines; an edit recorded line by line would leave two of them
// indented.
void EditorKeysTest::undoRevertsBlockIndentInOneStep()
{
    m_editor->setPlainText("a\nb\nc");
    m_editor->document()->clearUndoRedoStacks();
    setSelection(m_editor.data(), 0, 5);
    QTest::keyClick(m_editor.data(), Qt::Key_Tab);
    // Makes sure Tab changed the text, since the last comparison would also hold if nothing had
    // been indented.
    QVERIFY(m_editor->document()->isModified() || m_editor->toPlainText() != "a\nb\nc");
    m_editor->undo();
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("a\nb\nc"));
}

// --- Completion ------------------------------------------------------------

void EditorKeysTest::completionOpensAfterTwoCharacters()
{
    m_completer.reset(new QZorvExtendedCompleter);
    m_completer->setBsp(&m_bsp);
    m_editor->setCompleter(m_completer.data());
    QAbstractItemView *popup = m_completer->popup();

    typeInto("w");
    QVERIFY(!popup->isVisible());
    typeInto("h");
    QVERIFY(popup->isVisible());
    QCOMPARE(m_completer->completionPrefix(), QStringLiteral("wh"));
    QCOMPARE(m_completer->currentCompletion(), QStringLiteral("while"));
    typeInto(" ");
    QVERIFY(!popup->isVisible()); // a blank leaves a one-character-less word
    typeInto("(");
    QVERIFY(!popup->isVisible()); // end-of-word character
}

// The word being completed reaches back over the dot to the blank, so the prefix is "PA0." and the
// entries are full dotted names.
void EditorKeysTest::dottedWordListsRegisters()
{
    m_completer.reset(new QZorvExtendedCompleter);
    m_completer->setBsp(&m_bsp);
    m_editor->setCompleter(m_completer.data());
    typeInto("x = PA0.");
    QCOMPARE(m_editor->completionWord(), QStringLiteral("PA0."));
    QVERIFY(m_completer->popup()->isVisible());
    QCOMPARE(m_completer->completionPrefix(), QStringLiteral("PA0."));
    // This count depends on the registers the loaded package gives PA0, so it changes when the
    // package does.
    QCOMPARE(m_completer->completionCount(), 5);
    QCOMPARE(m_completer->popup()->font().family(), m_editor->font().family());
    typeInto("M");
    QCOMPARE(m_completer->completionCount(), 1);
    QCOMPARE(m_completer->currentCompletion(), QStringLiteral("PA0.MODE"));
}

void EditorKeysTest::chosenRegisterReplacesDottedWord()
{
    m_completer.reset(new QZorvExtendedCompleter);
    m_completer->setBsp(&m_bsp);
    m_editor->setCompleter(m_completer.data());
    typeInto("v = PA0.VA;");
    // Offset 10 lies between "VA" and the semicolon. Moving the caret types nothing, so the popup
    // is asked for with Ctrl+Space.
    setSelection(m_editor.data(), 10, 10);
    QTest::keyClick(m_editor.data(), Qt::Key_Space, Qt::ControlModifier);
    QAbstractItemView *popup = m_completer->popup();
    QVERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Return);
    QVERIFY(!popup->isVisible());
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("v = PA0.VALUE;"));
    // The whole word "PA0.VA" from offset 4 is replaced by the 9 characters of "PA0.VALUE", which
    // puts the caret at 13, before the semicolon.
    QCOMPARE(m_editor->textCursor().position(), 13);
}

// Leading and inner underscores must count as part of the word: "_ex" has to be the prefix, not
// "ex", for "_exti" to match and replace it whole.
void EditorKeysTest::underscoreWordsComplete_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("_exti") << "x = _ex" << "x = _exti";
    QTest::newRow("__DATE__") << "__DA" << "__DATE__";
    QTest::newRow("__ZORV_VERSION") << "v = __ZORV_V" << "v = __ZORV_VERSION";
    QTest::newRow("define with underscores") << "GPIO_MODE_OU" << "GPIO_MODE_OUTPUT";
}

void EditorKeysTest::underscoreWordsComplete()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    m_completer.reset(new QZorvExtendedCompleter);
    m_completer->setBsp(&m_bsp);
    m_editor->setCompleter(m_completer.data());
    typeInto(typed);
    QAbstractItemView *popup = m_completer->popup();
    QVERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(m_editor->toPlainText(), expected);
}

void EditorKeysTest::dotAfterChosenEntryListsItsChildren()
{
    m_completer.reset(new QZorvExtendedCompleter);
    m_completer->setBsp(&m_bsp);
    m_editor->setCompleter(m_completer.data());
    typeInto("TIM");
    // Return goes to the popup, which takes the chosen entry. The dot typed next must work on the
    // completed "TIME", not on the typed "TIM".
    QTest::keyClick(m_completer->popup(), Qt::Key_Return);
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("TIME"));
    typeInto(".");
    QVERIFY(m_completer->popup()->isVisible());
    QCOMPARE(m_completer->completionPrefix(), QStringLiteral("TIME."));
    QCOMPARE(m_completer->completionCount(), 8);
}

void EditorKeysTest::dotAfterNonWordClosesPopup()
{
    m_completer.reset(new QZorvExtendedCompleter);
    m_completer->setBsp(&m_bsp);
    m_editor->setCompleter(m_completer.data());
    typeInto("PA0");
    QVERIFY(m_completer->popup()->isVisible());
    typeInto(" f().");
    QVERIFY(!m_completer->popup()->isVisible()); // an earlier word's prefix is not reused
}

// Ctrl+Space lifts the two-character minimum that typing has. The completer has no package here,
// so the match comes from the words it offers without one.
void EditorKeysTest::ctrlSpaceOpensForOneCharacter()
{
    m_completer.reset(new QZorvExtendedCompleter);
    m_completer->setBsp(nullptr);
    m_editor->setCompleter(m_completer.data());
    typeInto("n");
    QVERIFY(!m_completer->popup()->isVisible());
    QTest::keyClick(m_editor.data(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(m_completer->popup()->isVisible());
    QCOMPARE(m_completer->currentCompletion(), QStringLiteral("nop"));
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("n"));
}

void EditorKeysTest::tabInOpenPopupCompletesInsteadOfIndenting()
{
    m_completer.reset(new QZorvExtendedCompleter);
    m_completer->setBsp(nullptr);
    m_editor->setCompleter(m_completer.data());
    typeInto("swi");
    QVERIFY(m_completer->popup()->isVisible());
    // The key reaches the editor first, which leaves it to the popup.
    QTest::keyClick(m_completer->popup(), Qt::Key_Tab);
    // An exact match also shows that Tab left no indentation behind the completed word.
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("switch"));
}

void EditorKeysTest::escapeClosesPopup()
{
    m_completer.reset(new QZorvExtendedCompleter);
    m_completer->setBsp(nullptr);
    m_editor->setCompleter(m_completer.data());
    typeInto("sle");
    QVERIFY(m_completer->popup()->isVisible());
    QTest::keyClick(m_completer->popup(), Qt::Key_Escape);
    QVERIFY(!m_completer->popup()->isVisible());
    QCOMPARE(m_editor->toPlainText(), QStringLiteral("sle"));
    // Detaching the completer stops completion.
    m_editor->setCompleter(nullptr);
    // This completes "sleep", a word long enough to open the popup if the completer were still
    // attached.
    typeInto("ep");
    QVERIFY(!m_completer->popup()->isVisible());
}

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(EditorKeysTest)
#include "tst_editor_keys.moc"
