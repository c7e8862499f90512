#pragma once

#include "QSyntaxStyle.h"

#include <QList>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QVector>

class QCompleter;
class QLineNumberArea;
class QStyleSyntaxHighlighter;
class QTextBlock;

// A plain-text code editor: line numbers, the current line and matching
// brackets marked in the colours of a syntax style, an optional highlighter and
// completer, tab replacement, block indentation of selections, automatic
// indentation and closing of brackets and quotes, word wrap and visible spaces.
class QCodeEditor : public QTextEdit
{
    Q_OBJECT

public:
    // A bracket or quote the editor closes by itself.
    struct Parenthesis {
        QChar open;
        QChar close;
    };

    explicit QCodeEditor(QWidget *parent = nullptr);
    ~QCodeEditor() override;

    // Attaches the highlighter (not owned) to this editor's document and gives it
    // the current style; the previous one is detached. nullptr detaches.
    void setHighlighter(QStyleSyntaxHighlighter *highlighter);
    QStyleSyntaxHighlighter *highlighter() const;

    // Recolours text, selection, line numbers, current line and highlighting at once.
    void setSyntaxStyle(QSyntaxStyle *style);
    QSyntaxStyle *syntaxStyle() const { return m_syntaxStyle; }

    // Takes the completer (not owned) for popup completion; nullptr detaches.
    void setCompleter(QCompleter *completer);
    QCompleter *completer() const;

    void setAutoParentheses(bool enabled) { m_autoParentheses = enabled; }
    bool autoParentheses() const { return m_autoParentheses; }
    void setTabReplace(bool enabled) { m_tabReplace = enabled; }
    bool tabReplace() const { return m_tabReplace; }
    // The number of spaces a tab is replaced with (1 to 16); also the tab stop.
    void setTabReplaceSize(int spaces);
    int tabReplaceSize() const { return m_tabReplaceText.size(); }
    void setAutoIndentation(bool enabled) { m_autoIndentation = enabled; }
    bool autoIndentation() const { return m_autoIndentation; }
    // Shows marks for tabs and spaces in the document.
    void setVisualizeSpaces(bool enabled);
    bool visualizeSpaces() const { return m_visualizeSpaces; }
    // Wraps long lines at word boundaries, or not at all.
    void setWordWrap(bool enabled);
    bool wordWrap() const;

    // The word completion works on: letters, digits, dots and underscores
    // directly before the cursor.
    QString completionWord() const;

    // The first block whose text is at least partly visible.
    QTextBlock firstVisibleBlock() const;

    static const QVector<Parenthesis> &parentheses();
    static QString endOfWordCharacters();

public slots:
    // Replaces the completion word before the cursor with s.
    void insertCompletion(const QString &s);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QString indentUnit() const;
    QString indentSelection(const QString &text) const;
    QString unindentSelection(const QString &text) const;
    void replaceSelectionKeepingIt(const QString &text);
    int indentationColumns(const QString &line) const;
    void handleCompletion(QKeyEvent *event);
    void applyStyleColours();
    void updateLineNumberAreaGeometry();
    void updateTabStop();
    void updateExtraSelections();
    void highlightCurrentLine(QList<QTextEdit::ExtraSelection> &selections) const;
    void highlightParentheses(QList<QTextEdit::ExtraSelection> &selections) const;
    int findMatchingBracket(int position, QChar bracket, QChar partner, bool forward) const;
    bool stepOverAutoCloser(const QString &typed);

    QLineNumberArea *m_lineNumberArea;
    QPointer<QSyntaxStyle> m_syntaxStyle;
    QPointer<QStyleSyntaxHighlighter> m_highlighter;
    QPointer<QCompleter> m_completer;

    bool m_autoIndentation = true;
    bool m_visualizeSpaces = false;
    bool m_autoParentheses = true;
    bool m_tabReplace = true;
    QString m_tabReplaceText = QStringLiteral("    ");
    // Each closing character the editor inserted itself, selected by a
    // cursor of its own: the selection follows edits around it and empties
    // when the character is deleted.
    QList<QTextCursor> m_autoClosers;
};
