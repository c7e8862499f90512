#include "QStyleSyntaxHighlighter.h"

#include "QSyntaxStyle.h"

QStyleSyntaxHighlighter::QStyleSyntaxHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
}

void QStyleSyntaxHighlighter::setSyntaxStyle(QSyntaxStyle *style)
{
    if (m_syntaxStyle == style)
        return;
    m_syntaxStyle = style;
    if (document())
        rehighlight();
}

QTextCharFormat QStyleSyntaxHighlighter::styleFormat(const QString &name) const
{
    return m_syntaxStyle ? m_syntaxStyle->getFormat(name) : QTextCharFormat();
}
