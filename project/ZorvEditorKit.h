#ifndef ZORVEDITORKIT_H
#define ZORVEDITORKIT_H

// The parts of the code-editor kit the project window uses. Where a part is
// not in this build yet, a plain stand-in with the same operations takes its
// place, so the window builds and behaves as an editor without it.

#include <QCompleter>
#include <QSyntaxHighlighter>
#include <QTextEdit>
#include <QWidget>

#if __has_include("QCodeEditor.h")
#include "QCodeEditor.h"
#include "QStyleSyntaxHighlighter.h"
#include "QSyntaxStyle.h"
#define ZORV_EDITOR_KIT 1
#else
class QSyntaxStyle
{
public:
    static QSyntaxStyle *defaultStyle()
    {
        static QSyntaxStyle style;
        return &style;
    }
    static QSyntaxStyle *darkStyle()
    {
        static QSyntaxStyle style;
        return &style;
    }
};

class QStyleSyntaxHighlighter : public QSyntaxHighlighter
{
public:
    explicit QStyleSyntaxHighlighter(QTextDocument *document = nullptr)
        : QSyntaxHighlighter(document)
    {
    }

protected:
    void highlightBlock(const QString &) override {}
};

class QCodeEditor : public QTextEdit
{
public:
    explicit QCodeEditor(QWidget *parent = nullptr)
        : QTextEdit(parent)
    {
        setAcceptRichText(false);
    }
    void setHighlighter(QStyleSyntaxHighlighter *highlighter)
    {
        if (m_highlighter)
            m_highlighter->setDocument(nullptr);
        m_highlighter = highlighter;
        if (m_highlighter)
            m_highlighter->setDocument(document());
    }
    QStyleSyntaxHighlighter *highlighter() const { return m_highlighter; }
    void setSyntaxStyle(QSyntaxStyle *) {}
    void setCompleter(QCompleter *completer) { m_completer = completer; }
    QCompleter *completer() const { return m_completer; }
    void setAutoParentheses(bool) {}
    void setTabReplace(bool) {}
    void setTabReplaceSize(int) {}
    void setAutoIndentation(bool) {}
    void setVisualizeSpaces(bool) {}
    void setWordWrap(bool enabled) { setLineWrapMode(enabled ? WidgetWidth : NoWrap); }

private:
    QStyleSyntaxHighlighter *m_highlighter = nullptr;
    QCompleter *m_completer = nullptr;
};
#endif

#if __has_include("QZOSHighlighter.h")
#include "QZOSHighlighter.h"
#else
class QZOSHighlighter : public QStyleSyntaxHighlighter
{
public:
    explicit QZOSHighlighter(QTextDocument *document = nullptr)
        : QStyleSyntaxHighlighter(document)
    {
    }
};
#endif

#if __has_include("QXMLHighlighter.h")
#include "QXMLHighlighter.h"
#else
class QXMLHighlighter : public QStyleSyntaxHighlighter
{
public:
    explicit QXMLHighlighter(QTextDocument *document = nullptr)
        : QStyleSyntaxHighlighter(document)
    {
    }
};
#endif

#if __has_include("QZorvExtendedCompleter.h")
#include "QZorvExtendedCompleter.h"
#else
namespace zorv {
class Bsp;
}
class QZorvExtendedCompleter : public QCompleter
{
public:
    explicit QZorvExtendedCompleter(QObject *parent = nullptr)
        : QCompleter(parent)
    {
    }
    void setBsp(const zorv::Bsp *) {}
};
#endif

#if __has_include("SvgViewer.h")
#include "SvgViewer.h"
#else
#include <QSvgWidget>
#include <QVBoxLayout>
class SvgViewer : public QWidget
{
public:
    explicit SvgViewer(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : QWidget(parent, flags)
        , m_widget(new QSvgWidget(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_widget);
        resize(470, 356);
    }
    void load(const QString &file)
    {
        m_widget->load(file);
        setWindowTitle(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1));
    }

private:
    QSvgWidget *m_widget;
};
#endif

#endif // ZORVEDITORKIT_H
