#pragma once

#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

// Find and replace in one text editor: the incremental search of the find
// field, Next and Previous with wrap-around, Replace of the selected match and
// Replace All. It keeps the position from which the next search starts.
//
// By default a match is any occurrence of the text, letters compared without
// case; options make the search case-sensitive, whole-word or a regular
// expression. Searching never sets the document's modified flag.
class ZorvFindReplace
{
public:
    struct Options {
        bool caseSensitive = false;
        bool wholeWords = false;
        bool regularExpression = false;
    };

    explicit ZorvFindReplace(QTextEdit *editor = nullptr);

    void setEditor(QTextEdit *editor) { m_editor = editor; }
    QTextEdit *editor() const { return m_editor; }
    void setOptions(const Options &options) { m_options = options; }
    Options options() const { return m_options; }

    // Document position from which the next search starts; -1 before any search.
    int position() const { return m_position; }
    void setPosition(int position) { m_position = position; }

    // A pattern in regular-expression mode that does not compile: nothing is
    // searched or replaced.
    bool isValidPattern(const QString &text) const;

    // The find field's text changed: search again from the start of the current
    // selection, so a growing text extends the match in place. Empty: nothing.
    bool searchAsTyped(const QString &text);
    // The Next and Previous buttons.
    bool next(const QString &text);
    bool previous(const QString &text);
    // One search step forward or backward from position(); with wrap, one more
    // search from the other end of the document when nothing is found.
    bool findNext(const QString &text, bool wrap);
    bool findPrevious(const QString &text, bool wrap);

    // Replaces the selection when it is a match of text by the same rule the
    // search and replaceAll() follow (plain text: equal, letters compared as
    // the case option says) and moves to the next match. False when the
    // selection is no match.
    bool replace(const QString &text, const QString &replacement);
    // Replaces every match from the start of the document as one undoable edit;
    // text inserted by a replacement is never searched again. Returns the count.
    int replaceAll(const QString &text, const QString &replacement);

private:
    QTextCursor find(const QString &text, int from, bool backward) const;
    QTextDocument::FindFlags findFlags(bool backward) const;
    QRegularExpression expression(const QString &text) const;
    bool selectionIsMatch(const QString &text) const;
    QString replacementFor(const QString &text, const QString &matched, const QString &replacement) const;
    void select(const QTextCursor &match);

    QPointer<QTextEdit> m_editor;
    Options m_options;
    int m_position = -1;
};
