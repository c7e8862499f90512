#include "QXMLHighlighter.h"

namespace {
enum BlockState { OutsideComment = 0, InsideComment = 1 };
}

QXMLHighlighter::QXMLHighlighter(QTextDocument *document)
    : QStyleSyntaxHighlighter(document)
    , m_commentStart(QStringLiteral("<!--"))
    , m_commentEnd(QStringLiteral("-->"))
{
    m_rules = {
        {QRegularExpression(QStringLiteral("</?[A-Za-z_][A-Za-z0-9_:.\\-]*")), QStringLiteral("Keyword")},
        {QRegularExpression(QStringLiteral("/?>")), QStringLiteral("Keyword")},
        {QRegularExpression(QStringLiteral("[A-Za-z_][A-Za-z0-9_:.\\-]*(?=\\s*=)")), QStringLiteral("Type")},
        {QRegularExpression(QStringLiteral("\"[^\"]*\"|'[^']*'")), QStringLiteral("String")},
        {QRegularExpression(QStringLiteral("&[A-Za-z0-9#]+;")), QStringLiteral("Number")},
        {QRegularExpression(QStringLiteral("<\\?[^?]*\\?>")), QStringLiteral("Preprocessor")},
    };
}

void QXMLHighlighter::highlightBlock(const QString &text)
{
    for (const Rule &rule : qAsConst(m_rules)) {
        QRegularExpressionMatchIterator matches = rule.pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            setFormat(match.capturedStart(), match.capturedLength(), styleFormat(rule.formatName));
        }
    }

    setCurrentBlockState(OutsideComment);
    int start = 0;
    if (previousBlockState() != InsideComment) {
        const QRegularExpressionMatch open = m_commentStart.match(text);
        if (!open.hasMatch())
            return;
        start = open.capturedStart();
    }
    while (start >= 0) {
        const QRegularExpressionMatch close = m_commentEnd.match(text, start);
        int length;
        if (!close.hasMatch()) {
            setCurrentBlockState(InsideComment);
            length = text.length() - start;
        } else {
            length = close.capturedEnd() - start;
        }
        setFormat(start, length, styleFormat(QStringLiteral("Comment")));
        const QRegularExpressionMatch next = m_commentStart.match(text, start + length);
        start = next.hasMatch() ? next.capturedStart() : -1;
    }
}
