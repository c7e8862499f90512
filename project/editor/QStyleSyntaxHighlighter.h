#ifndef QSTYLESYNTAXHIGHLIGHTER_H
#define QSTYLESYNTAXHIGHLIGHTER_H

#include <QSyntaxHighlighter>

class QSyntaxStyle;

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

private:
    QSyntaxStyle *m_syntaxStyle = nullptr;
};

#endif // QSTYLESYNTAXHIGHLIGHTER_H
