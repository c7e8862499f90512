/*
 * A plain-text code editor built on QTextEdit, with a line number area, style colours, bracket
 * marking, auto-indentation, auto-closed pairs and a completion popup. A key press runs through a
 * fixed series of checks in keyPressEvent; what none of them consumes goes to QTextEdit, after
 * which indentation, closing characters and completion react to the changed text. The style set on
 * the editor is passed on to the line number area, the highlighter and the palette. The tab
 * replacement text doubles as the tab width for tab stops and indentation, even when real tabs are
 * inserted.
 */
#include "QCodeEditor.h"

#include "QLineNumberArea.h"
#include "QStyleSyntaxHighlighter.h"
#include "QSyntaxStyle.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCompleter>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace {

constexpr QChar ParagraphSeparator(0x2029);

// Key_Enter is the keypad key; both have to count as a line break.
bool isReturn(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// With dot and underscore included, a dotted path such as core.gpio_1 is one completion word. Keep
// this in step with endOfWordCharacters, which leaves out the same two characters.
bool isCompletionWordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == QLatin1Char('.') || ch == QLatin1Char('_');
}

// The system's fixed-width font; some platforms answer with a proportional one.
QFont fixedPitchFont()
{
    // QFontInfo describes the font actually chosen for the request, whereas QFont would only
    // repeat what was asked for.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(font).fixedPitch()) {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    return font;
}

} // namespace

// The line number area is created in the initialiser list because setFont below can already send a
// FontChange to changeEvent, which uses it. The connections are made to the document present now,
// so a document set later would need them made again.
QCodeEditor::QCodeEditor(QWidget *parent)
    : QTextEdit(parent)
    , m_lineNumberArea(new QLineNumberArea(this))
{
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setWordWrapMode(QTextOption::WordWrap);
    setFont(fixedPitchFont());

    // A change in the number of blocks may need a different width for the line number area, so the
    // margin is computed anew rather than just repainted.
    connect(document(), &QTextDocument::blockCountChanged, this,
            &QCodeEditor::updateLineNumberAreaGeometry);
    connect(document(), &QTextDocument::contentsChanged, m_lineNumberArea,
            QOverload<>::of(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_lineNumberArea,
            QOverload<>::of(&QWidget::update));
    connect(this, &QTextEdit::cursorPositionChanged, this, &QCodeEditor::updateExtraSelections);
    connect(this, &QTextEdit::cursorPositionChanged, m_lineNumberArea,
            QOverload<>::of(&QWidget::update));

    // The style comes last: setting it recolours the line number area and rebuilds the extra
    // selections, so both must be ready.
    updateTabStop();
    updateLineNumberAreaGeometry();
    setSyntaxStyle(QSyntaxStyle::defaultStyle());
}

// Detaches the completer and the highlighter while the document still exists. Neither is deleted
// here.
QCodeEditor::~QCodeEditor()
{
    setCompleter(nullptr);
    setHighlighter(nullptr);
}

// --- Attachments -----------------------------------------------------------

void QCodeEditor::setHighlighter(QStyleSyntaxHighlighter *highlighter)
{
    // A highlighter that is being replaced must let go of the document, or two of them would
    // format the same text.
    if (m_highlighter && m_highlighter != highlighter)
        m_highlighter->setDocument(nullptr);
    m_highlighter = highlighter;
    if (highlighter) {
        if (highlighter->document() != document())
            highlighter->setDocument(document());
        // Paint now rather than on the next pass of the event loop (a new
        // style repaints by itself).
        const bool restyled = highlighter->syntaxStyle() != m_syntaxStyle;
        // The comparison above has to come before this call, which hands the highlighter the
        // editor's style.
        highlighter->setSyntaxStyle(m_syntaxStyle);
        if (!restyled)
            highlighter->rehighlightDocument();
    }
}

QStyleSyntaxHighlighter *QCodeEditor::highlighter() const
{
    return m_highlighter;
}

// With a null style the palette keeps its colours, the current line is not marked and brackets
// fall back to bold. The extra selections hold copies of the style's formats, so they have to be
// rebuilt here.
void QCodeEditor::setSyntaxStyle(QSyntaxStyle *style)
{
    m_syntaxStyle = style;
    m_lineNumberArea->setSyntaxStyle(style);
    if (m_highlighter)
        m_highlighter->setSyntaxStyle(style);
    applyStyleColours();
    updateExtraSelections();
}

void QCodeEditor::setCompleter(QCompleter *completer)
{
    // Setting the same completer again skips this block. The widget is released only if it is
    // still this editor, since another editor sharing the completer may have claimed it in the
    // meantime.
    if (m_completer && m_completer != completer) {
        disconnect(m_completer, nullptr, this, nullptr);
        m_completer->popup()->hide();
        if (m_completer->widget() == this)
            m_completer->setWidget(nullptr);
    }
    m_completer = completer;
    if (!completer)
        return;
    completer->setWidget(this);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->popup()->setFont(font());
    // UniqueConnection keeps a repeated call with the same completer from connecting twice, which
    // would insert a chosen entry twice.
    connect(completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &QCodeEditor::insertCompletion, Qt::UniqueConnection);
}

QCompleter *QCodeEditor::completer() const
{
    return m_completer;
}

// --- Switches --------------------------------------------------------------

void QCodeEditor::setTabReplaceSize(int spaces)
{
    // The size is clamped to 1 to 16, so 0 gives one space and 40 gives sixteen. The text is
    // therefore never empty after this call, and the tab stop has to follow its length.
    m_tabReplaceText = QString(qBound(1, spaces, 16), QLatin1Char(' '));
    updateTabStop();
}

void QCodeEditor::setVisualizeSpaces(bool enabled)
{
    // Starts from the document's current option and changes one flag, so the other text settings
    // survive.
    m_visualizeSpaces = enabled;
    QTextOption option = document()->defaultTextOption();
    option.setFlags(enabled ? option.flags() | QTextOption::ShowTabsAndSpaces
                            : option.flags() & ~QTextOption::ShowTabsAndSpaces);
    document()->setDefaultTextOption(option);
}

// The wrap mode stays at word boundaries in both states; the line wrap mode is the actual switch,
// and wordWrap reads it back.
void QCodeEditor::setWordWrap(bool enabled)
{
    setWordWrapMode(QTextOption::WordWrap);
    setLineWrapMode(enabled ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

bool QCodeEditor::wordWrap() const
{
    return lineWrapMode() != QTextEdit::NoWrap;
}

// Quotes have the same opening and closing character. keyPressEvent tests for openers first, so a
// typed quote is always handled as an opener there.
const QVector<QCodeEditor::Parenthesis> &QCodeEditor::parentheses()
{
    static const QVector<Parenthesis> pairs = {
        {QLatin1Char('('), QLatin1Char(')')},
        {QLatin1Char('{'), QLatin1Char('}')},
        {QLatin1Char('['), QLatin1Char(']')},
        {QLatin1Char('"'), QLatin1Char('"')},
        {QLatin1Char('\''), QLatin1Char('\'')},
    };
    return pairs;
}

QString QCodeEditor::endOfWordCharacters()
{
    // The underscore belongs to words (_exti, __DATE__), the dot to dotted paths.
    return QStringLiteral("~!@#$%^&*()+{}|:\"<>?,/;'[]\\-=");
}

// --- Geometry and colours --------------------------------------------------

QTextBlock QCodeEditor::firstVisibleBlock() const
{
    // Block rectangles are in document coordinates, as is the scroll value. With the view scrolled
    // to 35, a previous block whose bottom is at 40 still shows 5 pixels, so the loop steps back
    // to it.
    QTextBlock block = cursorForPosition(QPoint(0, 0)).block();
    // The cursor lands on the block under the top edge; one before it may still
    // show its last line partly.
    const int scroll = verticalScrollBar()->value();
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    while (block.previous().isValid()
           && layout->blockBoundingRect(block.previous()).bottom() > scroll)
        block = block.previous();
    return block;
}

// The line number area lies beside the viewport, inside the frame: the left margin keeps the text
// out of the strip that setGeometry then fills. Call this whenever the size, the font or the block
// count changes.
void QCodeEditor::updateLineNumberAreaGeometry()
{
    const int width = m_lineNumberArea->sizeHint().width();
    setViewportMargins(width, 0, 0, 0);
    const QRect area = contentsRect();
    m_lineNumberArea->setGeometry(area.left(), area.top(), width, area.height());
    m_lineNumberArea->update();
}

// Measures one space in the current font and multiplies it by the tab size: 8 pixels and 4 spaces
// give a stop every 32 pixels. It must run again after a change of either.
void QCodeEditor::updateTabStop()
{
    setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '))
                       * m_tabReplaceText.size());
}

void QCodeEditor::applyStyleColours()
{
    QPalette palette = this->palette();
    if (m_syntaxStyle) {
        const QTextCharFormat text = m_syntaxStyle->getFormat(QStringLiteral("Text"));
        const QTextCharFormat selection = m_syntaxStyle->getFormat(QStringLiteral("Selection"));
        // An unset brush would still report a colour, so hasProperty decides between the style's
        // value and the default, here and for the colours below.
        const QColor foreground = text.hasProperty(QTextFormat::ForegroundBrush)
                                      ? text.foreground().color()
                                      : QColor(Qt::black);
        const QColor background = text.hasProperty(QTextFormat::BackgroundBrush)
                                      ? text.background().color()
                                      : QColor(Qt::white);
        // Setting all three groups keeps the colours the same when the window loses focus or the
        // editor is disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Text, foreground);
            palette.setColor(group, QPalette::Base, background);
            palette.setColor(group, QPalette::Highlight,
                             selection.hasProperty(QTextFormat::BackgroundBrush)
                                 ? selection.background().color()
                                 : QColor(0x30, 0x8c, 0xc6));
            palette.setColor(group, QPalette::HighlightedText,
                             selection.hasProperty(QTextFormat::ForegroundBrush)
                                 ? selection.foreground().color()
                                 : foreground);
        }
    }
    setPalette(palette);
    viewport()->setPalette(palette);
    m_lineNumberArea->update();
    viewport()->update();
}

// No layout manages the line number area, so it has to be resized by hand.
void QCodeEditor::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    updateLineNumberAreaGeometry();
}

void QCodeEditor::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    // Popup font, tab stop and the width of the line number area were all taken from the old font.
    if (event->type() == QEvent::FontChange) {
        if (m_completer)
            m_completer->popup()->setFont(font());
        updateTabStop();
        updateLineNumberAreaGeometry();
    }
}

// A completer serves one widget at a time. Claiming it on focus lets several editors share one,
// and insertCompletion relies on this to tell whose choice it is.
void QCodeEditor::focusInEvent(QFocusEvent *event)
{
    if (m_completer)
        m_completer->setWidget(this);
    QTextEdit::focusInEvent(event);
}

// The line number area is outside the viewport, so scrolling the text does not move it and it
// needs its own repaint.
void QCodeEditor::scrollContentsBy(int dx, int dy)
{
    QTextEdit::scrollContentsBy(dx, dy);
    m_lineNumberArea->update();
}

// --- Current line and brackets ----------------------------------------------

void QCodeEditor::updateExtraSelections()
{
    // setExtraSelections replaces the whole list, so selections set from elsewhere last only until
    // the next cursor move. The current line is added first so that the bracket marks lie on top
    // of its background.
    QList<QTextEdit::ExtraSelection> selections;
    highlightCurrentLine(selections);
    highlightParentheses(selections);
    setExtraSelections(selections);
}

void QCodeEditor::highlightCurrentLine(QList<QTextEdit::ExtraSelection> &selections) const
{
    if (!m_syntaxStyle || isReadOnly())
        return;
    const QTextCharFormat style = m_syntaxStyle->getFormat(QStringLiteral("CurrentLine"));
    if (!style.hasProperty(QTextFormat::BackgroundBrush))
        return;
    // Only the background: the text keeps its highlighting.
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(style.background());
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = textCursor();
    // Without this, a selection over several lines would mark all of them at full width instead of
    // the cursor's line.
    selection.cursor.clearSelection();
    selections.append(selection);
}

void QCodeEditor::highlightParentheses(QList<QTextEdit::ExtraSelection> &selections) const
{
    // The two strings are parallel: the same index gives the two halves of a pair.
    static const QString opening = QStringLiteral("({[");
    static const QString closing = QStringLiteral(")}]");
    const int position = textCursor().position();

    // The bracket after the cursor wins over the one before it.
    for (const int at : {position, position - 1}) {
        // At the start of the document the position before the cursor is -1.
        if (at < 0)
            continue;
        // Outside the text this yields a null character, which is in neither string, so the
        // candidate is skipped.
        const QChar ch = document()->characterAt(at);
        int match = -1;
        const int open = opening.indexOf(ch);
        const int close = closing.indexOf(ch);
        if (open >= 0)
            match = findMatchingBracket(at, ch, closing.at(open), true);
        else if (close >= 0)
            match = findMatchingBracket(at, ch, opening.at(close), false);
        else
            continue;

        const QString formatName = match >= 0 ? QStringLiteral("Parentheses")
                                              : QStringLiteral("ParenthesesMismatch");
        QTextCharFormat format;
        if (m_syntaxStyle)
            format = m_syntaxStyle->getFormat(formatName);
        // Without a style, or with one that sets none of these properties, the mark would be
        // invisible; bold is the fallback.
        if (!format.hasProperty(QTextFormat::BackgroundBrush)
            && !format.hasProperty(QTextFormat::ForegroundBrush)
            && !format.hasProperty(QTextFormat::FontWeight))
            format.setFontWeight(QFont::Bold);
        // In "(a)" with the cursor at 0, positions 0 and 2 are marked. Without a partner, match is
        // -1 and only the bracket at the cursor is marked, in the mismatch format.
        for (const int mark : {at, match}) {
            if (mark < 0)
                continue;
            QTextEdit::ExtraSelection selection;
            selection.format = format;
            selection.cursor = QTextCursor(document());
            selection.cursor.setPosition(mark);
            selection.cursor.setPosition(mark + 1, QTextCursor::KeepAnchor);
            selections.append(selection);
        }
        // The first bracket found settles it, even when it has no partner.
        return;
    }
}

// The character at position must be bracket itself: it is counted first and raises depth to 1, and
// the partner that brings depth back to 0 is the match. In "(a(b))" from 0, depth goes 1, 2, 1, 0
// and the result is 5. Returns -1 when the document ends first.
int QCodeEditor::findMatchingBracket(int position, QChar bracket, QChar partner, bool forward) const
{
    QTextBlock block = document()->findBlock(position);
    int depth = 0;
    int column = position - block.position();
    while (block.isValid()) {
        const QString text = block.text();
        if (forward) {
            for (int i = column; i < text.size(); ++i) {
                if (text.at(i) == bracket)
                    ++depth;
                else if (text.at(i) == partner && --depth == 0)
                    return block.position() + i;
            }
            block = block.next();
            column = 0;
        } else {
            // A block's length includes its separator, so the starting column can lie past the
            // text. For a previous line "ab{" the length is 4 and qMin starts at index 2; an empty
            // line gives -1 and skips the loop.
            for (int i = qMin(column, text.size() - 1); i >= 0; --i) {
                if (text.at(i) == bracket)
                    ++depth;
                else if (text.at(i) == partner && --depth == 0)
                    return block.position() + i;
            }
            block = block.previous();
            column = block.isValid() ? block.length() : 0;
        }
    }
    return -1;
}

// --- Indentation -----------------------------------------------------------

QString QCodeEditor::indentUnit() const
{
    return m_tabReplace ? m_tabReplaceText : QStringLiteral("\t");
}

QString QCodeEditor::indentSelection(const QString &text) const
{
    // selectedText separates blocks with U+2029 instead of a newline, hence the split character.
    // The result uses "\n", which insertText turns back into blocks.
    QStringList lines = text.split(ParagraphSeparator);
    const QString unit = indentUnit();
    for (QString &line : lines)
        line.prepend(unit);
    return lines.join(QLatin1Char('\n'));
}

QString QCodeEditor::unindentSelection(const QString &text) const
{
    QStringList lines = text.split(ParagraphSeparator);
    const QString unit = indentUnit();
    for (QString &line : lines) {
        // Only a complete unit is removed. With four spaces as the unit, a line indented by two
        // stays as it is.
        if (line.startsWith(unit))
            line.remove(0, unit.size());
    }
    return lines.join(QLatin1Char('\n'));
}

void QCodeEditor::replaceSelectionKeepingIt(const QString &text)
{
    QTextCursor cursor = textCursor();
    // The start is read before inserting, because insertText replaces the selection and leaves the
    // cursor after the new text.
    const int start = cursor.selectionStart();
    cursor.insertText(text);
    // insertText turns "\n" into new blocks; select exactly what was inserted.
    const int end = cursor.position();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

// Counts up to the first character that is neither space nor tab. With a tab size of 4, a tab
// followed by two spaces gives 6.
int QCodeEditor::indentationColumns(const QString &line) const
{
    // A tab stands for the tab width in characters; measuring it in pixels
    // against the font's average width rounded differently by font.
    const int tabColumns = qMax(1, int(m_tabReplaceText.size()));
    int columns = 0;
    for (const QChar ch : line) {
        if (ch == QLatin1Char(' '))
            ++columns;
        else if (ch == QLatin1Char('\t'))
            columns += tabColumns;
        else
            break;
    }
    return columns;
}

// --- Keys ------------------------------------------------------------------

void QCodeEditor::keyPressEvent(QKeyEvent *event)
{
    // A read-only editor skips all the editing and completion below, which would otherwise change
    // the document directly.
    if (isReadOnly()) {
        QTextEdit::keyPressEvent(event);
        return;
    }

    const bool ctrlSpace = event->key() == Qt::Key_Space
                           && (event->modifiers() & Qt::ControlModifier);

    // Keys the open popup handles itself, and the explicit completion request.
    if (m_completer && m_completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The completer forwards these keys from its popup. Leaving the event ignored lets it
            // go on to do its own accepting or closing.
            event->ignore();
            handleCompletion(event);
            return;
        default:
            break;
        }
    }
    // Returning here keeps the space out of the text.
    if (m_completer && ctrlSpace) {
        handleCompletion(event);
        return;
    }

    // Tab indents the selected lines, or inserts one indent unit.
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) {
        if (textCursor().hasSelection())
            replaceSelectionKeepingIt(indentSelection(textCursor().selectedText()));
        else
            insertPlainText(indentUnit());
        return;
    }

    // Shift+Tab may arrive as Backtab or as Tab with the Shift modifier, so both are accepted.
    const bool backtab = event->key() == Qt::Key_Backtab
                         || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
    if (backtab && textCursor().hasSelection()) {
        replaceSelectionKeepingIt(unindentSelection(textCursor().selectedText()));
        return;
    }

    // A closing quote or bracket typed right before the same character that
    // the editor inserted steps over it, so text typed the natural way
    // ("q") comes out as typed.
    if (m_autoParentheses && stepOverAutoCloser(event->text())) {
        handleCompletion(event);
        return;
    }

    // Measured before the key changes the text, because after Enter the cursor is already in the
    // new line. The division drops a remainder: 6 columns at a tab size of 4 make 1 tab.
    const int columns = indentationColumns(textCursor().block().text());
    const int tabs = columns / qMax(1, int(m_tabReplaceText.size()));

    // Enter between a pair of braces opens an indented line between them.
    if (m_autoIndentation && isReturn(event)) {
        const int position = textCursor().position();
        if (document()->characterAt(position) == QLatin1Char('}')
            && document()->characterAt(position - 1) == QLatin1Char('{')) {
            QTextCursor cursor = textCursor();
            cursor.beginEditBlock();
            // For a line indented by 4 with a tab size of 4, this inserts a newline, 8 spaces, a
            // newline and 4 spaces. Moving back 4 + 1 characters passes the last indentation and
            // its newline, leaving the cursor at the end of the 8 spaces.
            if (m_tabReplace) {
                cursor.insertText(QStringLiteral("\n")
                                  + QString(columns + m_tabReplaceText.size(), QLatin1Char(' '))
                                  + QStringLiteral("\n") + QString(columns, QLatin1Char(' ')));
                cursor.setPosition(cursor.position() - (columns + 1));
            } else {
                cursor.insertText(QStringLiteral("\n") + QString(tabs + 1, QLatin1Char('\t'))
                                  + QStringLiteral("\n") + QString(tabs, QLatin1Char('\t')));
                cursor.setPosition(cursor.position() - (tabs + 1));
            }
            cursor.endEditBlock();
            setTextCursor(cursor);
            return;
        }
    }

    // Backtab without a selection outdents the current line.
    if (m_tabReplace && backtab) {
        QTextCursor cursor = textCursor();
        const QString text = cursor.block().text();
        // Takes away at most one tab size of leading blanks: at size 4, six leading spaces become
        // two.
        int count = 0;
        while (count < text.size() && count < m_tabReplaceText.size()
               && (text.at(count) == QLatin1Char(' ') || text.at(count) == QLatin1Char('\t')))
            ++count;
        if (count > 0) {
            cursor.setPosition(cursor.block().position());
            cursor.setPosition(cursor.block().position() + count, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        return;
    }

    // The typed character is in the document from here on, and the steps below build on that.
    QTextEdit::keyPressEvent(event);

    if (m_autoIndentation && isReturn(event)) {
        // Repeats the indentation of the line in which Enter was pressed, using the values
        // measured before the key.
        insertPlainText(m_tabReplace ? QString(columns, QLatin1Char(' '))
                                     : QString(tabs, QLatin1Char('\t')));
    }

    if (m_autoParentheses && !event->text().isEmpty()) {
        const QString typed = event->text();
        bool opened = false;
        for (const Parenthesis &pair : parentheses()) {
            if (typed == QString(pair.open)) {
                insertPlainText(QString(pair.close));
                moveCursor(QTextCursor::Left);
                // The stored cursor selects exactly the inserted closer. Qt moves it along with
                // edits: after "(" typed at 5 it covers 6 to 7, and after one more character typed
                // inside it covers 7 to 8.
                QTextCursor closer(document());
                closer.setPosition(textCursor().position());
                closer.setPosition(textCursor().position() + 1, QTextCursor::KeepAnchor);
                m_autoClosers.append(closer);
                opened = true;
                break;
            }
        }
        if (!opened) {
            for (const Parenthesis &pair : parentheses()) {
                if (typed == QString(pair.close)) {
                    // The closer just typed stands before an identical one, so the typed one is
                    // deleted and the cursor moves past the other. This also covers closers that
                    // are not in m_autoClosers.
                    if (document()->characterAt(textCursor().position()) == pair.close) {
                        textCursor().deletePreviousChar();
                        moveCursor(QTextCursor::Right);
                    }
                    break;
                }
            }
        }
    }

    // Runs last so that it sees the word including the typed character.
    handleCompletion(event);
}

// Returns true when the key has been dealt with by moving the cursor, in which case the caller
// must not insert it.
bool QCodeEditor::stepOverAutoCloser(const QString &typed)
{
    // Closers that are gone (deleted, or edited into other text) are forgotten.
    for (int i = m_autoClosers.size() - 1; i >= 0; --i) {
        // A deleted closer leaves an empty selection. Going backwards keeps the remaining indexes
        // valid during removal.
        const QString text = m_autoClosers.at(i).selectedText();
        if (text.size() != 1)
            m_autoClosers.removeAt(i);
    }
    // Keys without text cannot match a closer, and with a selection the typed character has to
    // replace it.
    if (typed.size() != 1 || textCursor().hasSelection())
        return false;
    const int position = textCursor().position();
    for (int i = 0; i < m_autoClosers.size(); ++i) {
        const QTextCursor &closer = m_autoClosers.at(i);
        // The cursor must be directly before the closer and the typed character must equal it. The
        // entry is dropped, since each closer is stepped over once.
        if (closer.selectionStart() == position && closer.selectedText() == typed) {
            m_autoClosers.removeAt(i);
            moveCursor(QTextCursor::Right);
            return true;
        }
    }
    return false;
}

// Looks only to the left of the cursor: with "x = core.gp" before it and "io" after it, the word
// is core.gp. It is empty when the character before the cursor is not a word character.
QString QCodeEditor::completionWord() const
{
    const QTextCursor cursor = textCursor();
    const QString text = cursor.block().text();
    const int end = cursor.positionInBlock();
    int start = end;
    while (start > 0 && isCompletionWordChar(text.at(start - 1)))
        --start;
    return text.mid(start, end - start);
}

void QCodeEditor::handleCompletion(QKeyEvent *event)
{
    if (!m_completer)
        return;
    const bool ctrlOrShift = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // Modifier keys on their own, shortcuts without text and Delete leave the popup as it is.
    if ((ctrlOrShift && event->text().isEmpty()) || event->key() == Qt::Key_Delete)
        return;

    const bool ctrlSpace = event->key() == Qt::Key_Space
                           && (event->modifiers() & Qt::ControlModifier);
    const bool dot = event->text() == QLatin1String(".");
    const QString word = completionWord();
    QAbstractItemView *popup = m_completer->popup();

    // Unless asked for with Ctrl+Space, the popup needs two word characters or a dot just typed:
    // "g" hides it, "gp" shows it. A space hides it too, because the word is then empty.
    if (!ctrlSpace
        && (event->text().isEmpty() || (word.size() < 2 && !dot)
            || endOfWordCharacters().contains(event->text().right(1)))) {
        popup->hide();
        return;
    }

    // An unchanged word keeps the current row; a new prefix selects the first one.
    if (word != m_completer->completionPrefix()) {
        // The whole dotted word is the prefix, also right after a dot, so a
        // chosen entry followed by a dot lists that entry's children.
        m_completer->setCompletionPrefix(word);
        popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }

    QRect rect = cursorRect();
    // The cursor rectangle is very narrow, so the popup gets its width from the entries plus the
    // scroll bar.
    rect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    m_completer->complete(rect);
}

void QCodeEditor::insertCompletion(const QString &s)
{
    // The text cursor would write into a read-only document too.
    if (!m_completer || m_completer->widget() != this || isReadOnly())
        return;
    // Replaces the typed word instead of appending to it: with core.gp typed and core.gpio chosen,
    // 7 characters are selected and overwritten by the full entry.
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, completionWord().size());
    cursor.insertText(s);
    setTextCursor(cursor);
}
