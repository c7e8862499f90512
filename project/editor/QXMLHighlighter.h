#pragma once

#include "QStyleSyntaxHighlighter.h"

#include <QRegularExpression>
#include <QVector>

// Highlights XML documents (board support packages): element names
// "Keyword", attribute names "Type", quoted values "String", entities "Number",
// the declaration and processing instructions "Preprocessor", comments
// "Comment" (also across lines).
class QXMLHighlighter : public QStyleSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit QXMLHighlighter(QTextDocument *document = nullptr);

protected:
    void highlightBlock(const QString &text) override;

private:
    struct Rule {
        QRegularExpression pattern;
        QString formatName;
    };

    QVector<Rule> m_rules;
    QRegularExpression m_commentStart;
    QRegularExpression m_commentEnd;
};
