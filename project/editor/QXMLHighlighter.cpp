/*
 * Colours XML one line at a time by running a fixed list of patterns and then the comment pass.
 * Each setFormat() replaces what was painted before, so the order of the rules decides which
 * colour wins.
 */
#include "QXMLHighlighter.h"

QXMLHighlighter::QXMLHighlighter(QTextDocument *document)
    : QStyleSyntaxHighlighter(document)
    , m_commentStart(QStringLiteral("<!--"))
    , m_commentEnd(QStringLiteral("-->"))
{
    // Quoted values must follow attribute names: in b="x=1" the name rule also paints the x, and
    // the string rule then covers the whole value.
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

    // Runs last so that tags and strings inside a comment take the comment's colour.
    highlightBlockComments(text, m_commentStart, m_commentEnd, QStringLiteral("Comment"));
}
