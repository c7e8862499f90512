/*
 * Gives highlighters a shared style and a painter for comments that span lines. A subclass fetches
 * formats through styleFormat() and calls highlightBlockComments() from its highlightBlock().
 * Whether a line ends inside a comment is kept as its block state, which the next line reads as
 * its previous state.
 */
#include "QStyleSyntaxHighlighter.h"

#include "QSyntaxStyle.h"

#include <QTextDocument>
#include <QVector>

QStyleSyntaxHighlighter::QStyleSyntaxHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
}

void QStyleSyntaxHighlighter::setSyntaxStyle(QSyntaxStyle *style)
{
    // The pointer alone is compared, so a style whose content was reloaded in place is repainted
    // only by calling rehighlightDocument().
    if (m_syntaxStyle == style)
        return;
    m_syntaxStyle = style;
    rehighlightDocument();
}

void QStyleSyntaxHighlighter::rehighlightDocument()
{
    QTextDocument *doc = document();
    if (!doc)
        return;
    // A document without a page size is not laid out; restoring the size lays
    // it out once.
    const QSizeF pageSize = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    rehighlight();
    doc->setPageSize(pageSize);
}

QTextCharFormat QStyleSyntaxHighlighter::styleFormat(const QString &name) const
{
    return m_syntaxStyle ? m_syntaxStyle->getFormat(name) : QTextCharFormat();
}

void QStyleSyntaxHighlighter::highlightBlockComments(const QString &text, const QRegularExpression &open,
                                                     const QRegularExpression &close,
                                                     const QString &formatName)
{
    // Set before the early return, because a block keeps the state of its former pass; a line
    // whose comment opening was deleted would otherwise still count as open.
    setCurrentBlockState(OutsideComment);

    QVector<QPair<int, int>> opens;
    QRegularExpressionMatchIterator openMatches = open.globalMatch(text);
    while (openMatches.hasNext()) {
        const QRegularExpressionMatch match = openMatches.next();
        opens.append({match.capturedStart(), match.capturedEnd()});
    }
    QVector<QPair<int, int>> closes;
    QRegularExpressionMatchIterator closeMatches = close.globalMatch(text);
    while (closeMatches.hasNext()) {
        const QRegularExpressionMatch match = closeMatches.next();
        closes.append({match.capturedStart(), match.capturedEnd()});
    }

    // A comment's closing is looked for after its opening, so "/*/" stays open.
    int start = 0;
    // When a comment continues from the previous line, the search starts at column 0, so a closing
    // right at the line's start counts.
    int searchFrom = 0;
    int nextOpen = 0;
    if (previousBlockState() != InsideComment) {
        if (opens.isEmpty())
            return;
        start = opens.first().first;
        searchFrom = opens.first().second;
    }
    const QTextCharFormat format = styleFormat(formatName);
    int nextClose = 0;
    while (start >= 0) {
        while (nextClose < closes.size() && closes[nextClose].first < searchFrom)
            ++nextClose;
        int length;
        if (nextClose == closes.size()) {
            setCurrentBlockState(InsideComment);
            length = text.length() - start;
        } else {
            length = closes[nextClose].second - start;
        }
        setFormat(start, length, format);
        const int after = start + qMax(1, length);
        // Openings within the painted range are dropped, so comments do not nest. Both indexes
        // only move forward, which keeps the pass linear in the number of matches.
        while (nextOpen < opens.size() && opens[nextOpen].first < after)
            ++nextOpen;
        if (nextOpen == opens.size())
            break;
        start = opens[nextOpen].first;
        searchFrom = opens[nextOpen].second;
    }
}
