/*
 * Searches and edits a QTextEdit's document around one stored number, m_position, where the next
 * search begins. The public steps settle that position and go through findNext() or
 * findPrevious(), which take a cursor from find() and hand it to select(). That call highlights
 * the match and moves m_position to its end. Replacing one match tests the current selection
 * afresh, so it does not depend on which search made it. Without an editor, searches and
 * replacements do nothing.
 */
#include "ZorvFindReplace.h"

#include <QTextBlock>
#include <QTextEdit>

ZorvFindReplace::ZorvFindReplace(QTextEdit *editor)
    : m_editor(editor)
{
}

QTextDocument::FindFlags ZorvFindReplace::findFlags(bool backward) const
{
    QTextDocument::FindFlags flags;
    if (backward)
        flags |= QTextDocument::FindBackward;
    if (m_options.caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (m_options.wholeWords)
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

// Searching, validation and replacement all take their case option from here, so they agree on
// what matches.
QRegularExpression ZorvFindReplace::expression(const QString &text) const
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (!m_options.caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(text, options);
}

bool ZorvFindReplace::isValidPattern(const QString &text) const
{
    return !m_options.regularExpression || expression(text).isValid();
}

namespace {

// Letters and digits count as part of a word, an underscore does not: "cat" passes in "cat_1" and
// fails in "cats".
bool isWholeWord(const QString &text, int start, int end)
{
    return (start == 0 || !text.at(start - 1).isLetterOrNumber())
           && (end == text.size() || !text.at(end).isLetterOrNumber());
}

} // namespace

// Gives a null cursor when nothing is found. A regular expression is matched within one block at a
// time, so it cannot span lines.
QTextCursor ZorvFindReplace::find(const QString &text, int from, bool backward) const
{
    QTextDocument *document = m_editor->document();
    if (!m_options.regularExpression)
        return document->find(text, from, findFlags(backward));

    const QRegularExpression pattern = expression(text);
    if (!pattern.isValid())
        return QTextCursor();
    if (backward) {
        // The last match that starts before from, as the plain-text search has
        // it; matches are taken left to right within each line, so a run such
        // as "333" is one match and not three.
        QTextBlock block = document->findBlock(qMax(0, from - 1));
        for (; block.isValid(); block = block.previous()) {
            const QString line = block.text();
            int found = -1, foundEnd = -1;
            QRegularExpressionMatchIterator matches = pattern.globalMatch(line);
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                const int start = match.capturedStart();
                const int end = match.capturedEnd();
                // Matches come in rising order, so no later one in this line can start before
                // from.
                if (block.position() + start >= from)
                    break;
                if (end > start && (!m_options.wholeWords || isWholeWord(line, start, end))) {
                    // Each accepted match overwrites the one before, which leaves the last when
                    // the loop ends.
                    found = start;
                    foundEnd = end;
                }
            }
            if (found >= 0) {
                QTextCursor cursor(document);
                cursor.setPosition(block.position() + found);
                cursor.setPosition(block.position() + foundEnd, QTextCursor::KeepAnchor);
                return cursor;
            }
        }
        return QTextCursor();
    }

    // An empty match selects nothing and would not move the search on: skip it.
    QTextCursor match = document->find(pattern, from, findFlags(false));
    while (!match.isNull() && !match.hasSelection()) {
        // An empty match at 3 restarts the search from 4. characterCount() is one more than the
        // last cursor position, so the loop stops there.
        const int next = match.position() + 1;
        if (next >= document->characterCount())
            return QTextCursor();
        match = document->find(pattern, next, findFlags(false));
    }
    return match;
}

void ZorvFindReplace::select(const QTextCursor &match)
{
    QTextDocument *document = m_editor->document();
    const bool wasModified = document->isModified();
    m_editor->setTextCursor(match);
    m_editor->ensureCursorVisible();
    // findNext() goes on from this end, and findPrevious() uses it to recognise the match that is
    // already selected.
    m_position = match.selectionEnd();
    if (!wasModified)
        document->setModified(false);
}

bool ZorvFindReplace::findNext(const QString &text, bool wrap)
{
    if (!m_editor || text.isEmpty())
        return false;
    const QTextCursor match = find(text, qMax(0, m_position), false);
    if (!match.isNull()) {
        select(match);
        return true;
    }
    if (!wrap)
        return false;
    // The second pass runs with wrap off, so the recursion is one level deep. If it fails too,
    // m_position stays 0 and the selection is untouched.
    m_position = 0;
    return findNext(text, false);
}

// In "ab ab" with the second "ab" selected, m_position is 5. The search from 4 finds that same
// match at 3 to 5, its end reaches 5, and the repeated search from 3 yields the one at 0 to 2.
bool ZorvFindReplace::findPrevious(const QString &text, bool wrap)
{
    if (!m_editor || text.isEmpty())
        return false;
    QTextCursor match = find(text, m_position - 1, true);
    // The match that ends at or after the position is the one selected now:
    // search again from its start.
    if (!match.isNull() && match.selectionEnd() >= m_position) {
        m_position = match.selectionStart();
        match = find(text, m_position, true);
    }
    if (!match.isNull()) {
        select(match);
        return true;
    }
    if (!wrap)
        return false;
    // One past the last character, so the last match counts as before it.
    m_position = m_editor->document()->characterCount();
    return findPrevious(text, false);
}

bool ZorvFindReplace::searchAsTyped(const QString &text)
{
    if (!m_editor || text.isEmpty())
        return false;
    const QTextCursor cursor = m_editor->textCursor();
    // A search leaves the cursor at the end of its match, so this gives the start: with 4 to 7
    // selected, 7 - 3 = 4, and the longer text is tried at 4 again.
    m_position = cursor.position() - cursor.selectedText().size();
    return findNext(text, true);
}

bool ZorvFindReplace::next(const QString &text)
{
    if (!m_editor || text.isEmpty())
        return false;
    if (m_position < 1)
        m_position = 0;
    return findNext(text, true);
}

bool ZorvFindReplace::previous(const QString &text)
{
    if (!m_editor || text.isEmpty())
        return false;
    // With no search made yet, going back starts at the text cursor, whereas next() starts at the
    // top.
    if (m_position < 0)
        m_position = m_editor->textCursor().position();
    // No match can lie before position 0, so begin at the end at once.
    if (m_position == 0)
        m_position = m_editor->document()->characterCount();
    return findPrevious(text, true);
}

bool ZorvFindReplace::selectionIsMatch(const QString &text) const
{
    const QString selectedText = m_editor->textCursor().selectedText();
    if (selectedText.isEmpty())
        return false;
    if (!m_options.regularExpression)
        return selectedText.compare(text, m_options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
    // Anchoring makes the whole selection count: \d+ accepts "42" but not "42a".
    const QRegularExpression whole(QRegularExpression::anchoredPattern(text),
                                   expression(text).patternOptions());
    return whole.match(selectedText).hasMatch();
}

QString ZorvFindReplace::replacementFor(const QString &text, const QString &matched,
                                        const QString &replacement) const
{
    if (!m_options.regularExpression)
        return replacement;
    // \1 .. \9 in the replacement stand for the match's groups, \\ for a backslash.
    const QRegularExpression whole(QRegularExpression::anchoredPattern(text),
                                   expression(text).patternOptions());
    // The pattern is run again on the matched text alone to recover its groups.
    const QRegularExpressionMatch match = whole.match(matched);
    QString result;
    // With pattern (\w+)=(\d+), matched text "a=5" and replacement \2=\1 the result is "5=a". A
    // backslash before anything else, \0 included, or at the very end is copied as it stands.
    for (int i = 0; i < replacement.size(); ++i) {
        const QChar ch = replacement.at(i);
        if (ch == QLatin1Char('\\') && i + 1 < replacement.size()) {
            const QChar next = replacement.at(i + 1);
            if (next.isDigit() && next != QLatin1Char('0')) {
                // A group the pattern does not have contributes an empty string.
                result += match.captured(next.digitValue());
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                result += next;
                ++i;
                continue;
            }
        }
        result += ch;
    }
    return result;
}

bool ZorvFindReplace::replace(const QString &text, const QString &replacement)
{
    if (!m_editor || text.isEmpty() || m_editor->isReadOnly() || !isValidPattern(text))
        return false;
    if (!selectionIsMatch(text))
        return false;
    QTextCursor cursor = m_editor->textCursor();
    cursor.insertText(replacementFor(text, cursor.selectedText(), replacement));
    m_editor->setTextCursor(cursor);
    m_position = cursor.position();
    // The result of this search is ignored: true means that the replacement was made, not that
    // another match follows.
    findNext(text, true);
    return true;
}

int ZorvFindReplace::replaceAll(const QString &text, const QString &replacement)
{
    if (!m_editor || text.isEmpty() || m_editor->isReadOnly() || !isValidPattern(text))
        return 0;
    QTextDocument *document = m_editor->document();
    // This cursor only holds the edit block open; insertions through the match cursors join it
    // because they change the same document.
    QTextCursor edit(document);
    edit.beginEditBlock();
    int count = 0;
    int from = 0;
    // Replacing "a" by "aa" in "aba": the match at 0 gives "aaba" and from 2, the match at 3 gives
    // "aabaa" and from 5, then nothing is found and count is 2. Matches are never empty, so the
    // text still to be searched shrinks each round.
    for (;;) {
        QTextCursor match = find(text, from, false);
        if (match.isNull())
            break;
        const QString inserted = replacementFor(text, match.selectedText(), replacement);
        match.insertText(inserted);
        // Go on after the inserted text, so a replacement that contains the
        // search text is not replaced again.
        from = match.position();
        ++count;
    }
    edit.endEditBlock();
    // If nothing was replaced, the user's selection and m_position stay as they were.
    if (count > 0) {
        QTextCursor cursor = m_editor->textCursor();
        cursor.clearSelection();
        m_editor->setTextCursor(cursor);
        m_position = cursor.position();
    }
    return count;
}
