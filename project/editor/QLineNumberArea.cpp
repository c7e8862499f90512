/*
 * Sizes and paints the strip of line numbers beside the editor's text. It keeps no line data of
 * its own: each paint asks the editor for its first visible block, scroll position and cursor,
 * then walks the blocks downwards until it leaves the area to repaint. Colours come from the style
 * last handed in, with the widget's palette as the fallback.
 */
#include "QLineNumberArea.h"

#include "QCodeEditor.h"
#include "QSyntaxStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>

QLineNumberArea::QLineNumberArea(QCodeEditor *editor)
    : QWidget(editor)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("lineNumberArea"));
}

QSize QLineNumberArea::sizeHint() const
{
    // Counts the decimal digits of the last line number: 100 blocks pass the loop at 100 and 10,
    // giving 3. At least two digits are reserved, so the strip keeps its width while a document
    // grows from 9 to 10 lines.
    int digits = 1;
    for (int count = qMax(1, m_editor->document()->blockCount()); count >= 10; count /= 10)
        ++digits;
    digits = qMax(digits, 2);
    const QFontMetrics metrics(m_editor->font());
    return QSize(metrics.horizontalAdvance(QLatin1Char('9')) * digits + 12, 0);
}

void QLineNumberArea::setSyntaxStyle(QSyntaxStyle *style)
{
    m_syntaxStyle = style;
    update();
}

void QLineNumberArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);

    // These palette colours stay in use for whatever the style leaves out, and for everything once
    // the style is destroyed and the guarded pointer turns null.
    QColor background = palette().color(QPalette::Window);
    QColor numberColor = palette().color(QPalette::Mid);
    QColor currentColor = palette().color(QPalette::Text);
    bool currentBold = true;
    if (m_syntaxStyle) {
        const QTextCharFormat text = m_syntaxStyle->getFormat(QStringLiteral("Text"));
        const QTextCharFormat number = m_syntaxStyle->getFormat(QStringLiteral("LineNumber"));
        const QTextCharFormat current = m_syntaxStyle->getFormat(QStringLiteral("CurrentLineNumber"));
        // The strip takes the background of "LineNumber" first, then that of "Text", so a style
        // without a line number background blends it into the text area.
        if (number.hasProperty(QTextFormat::BackgroundBrush))
            background = number.background().color();
        else if (text.hasProperty(QTextFormat::BackgroundBrush))
            background = text.background().color();
        if (number.hasProperty(QTextFormat::ForegroundBrush))
            numberColor = number.foreground().color();
        if (current.hasProperty(QTextFormat::ForegroundBrush))
            currentColor = current.foreground().color();
        // The current number is bold unless the style sets an explicit weight below bold.
        currentBold = current.fontWeight() >= QFont::Bold || !current.hasProperty(QTextFormat::FontWeight);
    }
    painter.fillRect(event->rect(), background);

    QFont font = m_editor->font();
    const QFont boldFont = [&] {
        QFont bold = font;
        bold.setBold(currentBold);
        return bold;
    }();

    QTextDocument *document = m_editor->document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const int scroll = m_editor->verticalScrollBar()->value();
    const int currentBlock = m_editor->textCursor().blockNumber();
    const int bottom = event->rect().bottom();
    const int width = this->width() - 4;

    for (QTextBlock block = m_editor->firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        // The layout reports document coordinates; subtracting the scroll value turns them into
        // widget ones, so a block at 500 scrolled by 480 is drawn at 20.
        const int top = qRound(rect.top()) - scroll;
        if (top > bottom)
            break;
        if (!block.isVisible())
            continue;
        // A wrapped block spans several lines. Taking the height of its first line alone puts the
        // number beside that line instead of in the middle of the block.
        int lineHeight = qRound(rect.height());
        if (block.layout() && block.layout()->lineCount() > 0)
            lineHeight = qRound(block.layout()->lineAt(0).height());
        const bool current = block.blockNumber() == currentBlock;
        painter.setFont(current ? boldFont : font);
        painter.setPen(current ? currentColor : numberColor);
        painter.drawText(0, top, width, lineHeight, Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(block.blockNumber() + 1));
    }
}
