/*
 * Supplies an editor, a highlighter, a completer, a style and an SVG viewer built on stock Qt
 * classes. Window code is meant to use the alias names at the end, so another class can take over
 * a role by changing its alias, provided it offers the same calls. Several setters accept their
 * value and drop it, which keeps callers free of conditions.
 */
#ifndef ZORVEDITORKIT_H
#define ZORVEDITORKIT_H

// The parts of the code-editor kit the project window uses, by the roles the
// window gives them. Until the kit's classes are part of this build, plain
// editors of our own fill the roles: the window works as a text editor,
// without highlighting and completion.

#include <QCompleter>
#include <QSvgWidget>
#include <QSyntaxHighlighter>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace zorv {
class Bsp;
}

class ZorvPlainStyle
{
public:
    // Both styles are function-local statics: they are created on first use, live until the
    // program ends and must not be deleted by callers.
    static ZorvPlainStyle *defaultStyle()
    {
        static ZorvPlainStyle style;
        return &style;
    }
    static ZorvPlainStyle *darkStyle()
    {
        static ZorvPlainStyle style;
        return &style;
    }
};

class ZorvPlainHighlighter : public QSyntaxHighlighter
{
public:
    explicit ZorvPlainHighlighter(QTextDocument *document = nullptr)
        : QSyntaxHighlighter(document)
    {
    }

protected:
    void highlightBlock(const QString &) override {}
};

class ZorvPlainEditor : public QTextEdit
{
public:
    explicit ZorvPlainEditor(QWidget *parent = nullptr)
        : QTextEdit(parent)
    {
        // Pasted text loses its formatting, so the document holds only what can be written to a
        // script file.
        setAcceptRichText(false);
    }
    void setHighlighter(ZorvPlainHighlighter *highlighter)
    {
        // The old highlighter is detached first, or two of them would work on one document. The
        // editor does not take ownership, so a highlighter must still exist when the next one is
        // set.
        if (m_highlighter)
            m_highlighter->setDocument(nullptr);
        m_highlighter = highlighter;
        if (m_highlighter)
            m_highlighter->setDocument(document());
    }
    void setSyntaxStyle(ZorvPlainStyle *) {}
    // The completer is only stored for completer() to return; it is not connected to typing.
    void setCompleter(QCompleter *completer) { m_completer = completer; }
    QCompleter *completer() const { return m_completer; }
    void setAutoParentheses(bool) {}
    void setTabReplace(bool) {}
    void setTabReplaceSize(int) {}
    void setAutoIndentation(bool) {}
    void setVisualizeSpaces(bool) {}
    void setWordWrap(bool enabled) { setLineWrapMode(enabled ? WidgetWidth : NoWrap); }

private:
    ZorvPlainHighlighter *m_highlighter = nullptr;
    QCompleter *m_completer = nullptr;
};

class ZorvPlainCompleter : public QCompleter
{
public:
    explicit ZorvPlainCompleter(QObject *parent = nullptr)
        : QCompleter(parent)
    {
    }
    void setBsp(const zorv::Bsp *) {}
};

class ZorvPlainSvgViewer : public QWidget
{
public:
    explicit ZorvPlainSvgViewer(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : QWidget(parent, flags)
        , m_widget(new QSvgWidget(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_widget);
        resize(470, 356);
        setWindowTitle(QStringLiteral("SVG Viewer"));
    }
    void load(const QString &file)
    {
        m_widget->load(file);
        // "/a/chip.svg" gives the title "chip.svg". Without a slash lastIndexOf() is -1, so mid(0)
        // keeps the whole name.
        setWindowTitle(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1));
    }

private:
    QSvgWidget *m_widget;
};

namespace ZorvEditorKit {
using Editor = ZorvPlainEditor;
using Style = ZorvPlainStyle;
using ScriptHighlighter = ZorvPlainHighlighter;
using XmlHighlighter = ZorvPlainHighlighter;
using Completer = ZorvPlainCompleter;
using SchematicViewer = ZorvPlainSvgViewer;
} // namespace ZorvEditorKit

#endif // ZORVEDITORKIT_H
