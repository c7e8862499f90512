#pragma once

#include "QStyleSyntaxHighlighter.h"

#include <QRegularExpression>
#include <QVector>

// Highlights Zorv scripts: includes, calls, declarations, the words of the
// language definition ":/languages/zos.xml" (one rule per word, painted with the
// format named like its section), integers, strings, directives and comments.
class QZOSHighlighter : public QStyleSyntaxHighlighter
{
    Q_OBJECT

public:
    struct HighlightRule {
        QRegularExpression pattern;
        QString formatName;
    };

    explicit QZOSHighlighter(QTextDocument *document = nullptr);
    ~QZOSHighlighter() override;

    const QVector<HighlightRule> &highlightRules() const { return rules; }

protected:
    void highlightBlock(const QString &text) override;

private:
    void paintMatches(const QRegularExpression &pattern, const QString &text, int group,
                      const QString &formatName);

    QVector<HighlightRule> rules;
    QRegularExpression includePattern;
    QRegularExpression functionPattern;
    QRegularExpression defTypePattern;
    QRegularExpression commentStartPattern;
    QRegularExpression commentEndPattern;
};
