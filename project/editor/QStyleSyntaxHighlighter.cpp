#include "QStyleSyntaxHighlighter.h"

#include "QSyntaxStyle.h"

#include <QTextDocument>

QStyleSyntaxHighlighter::QStyleSyntaxHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
}

void QStyleSyntaxHighlighter::setSyntaxStyle(QSyntaxStyle *style)
{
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
