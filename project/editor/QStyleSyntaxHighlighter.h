#pragma once

#include "QSyntaxStyle.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSyntaxHighlighter>

// A highlighter that paints with the formats of a syntax style. The editor that
// owns the highlighter's document hands it the editor's current style.
class QStyleSyntaxHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit QStyleSyntaxHighlighter(QTextDocument *document = nullptr);

    // Stores the style (not owned) and repaints the attached document.
    void setSyntaxStyle(QSyntaxStyle *style);
    QSyntaxStyle *syntaxStyle() const { return m_syntaxStyle; }

    // Repaints the whole attached document. Unlike rehighlight() alone it lays
    // the document out once at the end instead of after every block, which
    // keeps long scripts fast in a QTextEdit.
    void rehighlightDocument();

protected:
    // The style's format under name; a plain format without a style.
    QTextCharFormat styleFormat(const QString &name) const;

    // Block state of a line that ends inside an unterminated block comment.
    enum BlockState { OutsideComment = 0, InsideComment = 1 };

    // Paints block comments: from the line's start when the previous line ended
    // inside one, otherwise from the first opening; each runs to the first
    // closing after its opening (or to the line's end, which sets
    // InsideComment), and the next one starts at the first opening after it.
    // Each pattern is matched once per line, so long lines stay fast.
    void highlightBlockComments(const QString &text, const QRegularExpression &open,
                                const QRegularExpression &close, const QString &formatName);

private:
    QPointer<QSyntaxStyle> m_syntaxStyle;
};
