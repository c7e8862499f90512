/*
 * Places a tool button over the right end of a line edit and shows it while the pointer is inside.
 * setToolType() chooses icon, tool tip and click action together, and updateSize() puts the button
 * back in place after each resize. Dropped text and a chosen file both replace the whole content.
 */
#include "QToolLineEdit.h"

#include "DialogHook.h"
#include "QMaterialIcon.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QToolButton>

namespace {
// Shared by the button, the text margin and the minimum height, which have to agree.
constexpr int buttonSize = 26;
}

QToolLineEdit::QToolLineEdit(QWidget *parent, QToolLineEdit::ToolType tool)
    : QLineEdit(parent)
    , m_filter(tr("All Files (*.*)"))
{
    m_button = new QToolButton(this);
    m_button->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; background:transparent; padding: 2px; margin: 0px; }"));
    m_button->setIconSize(QSize(22, 22));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->hide();

    // The space stays reserved while the button is hidden, so text neither runs under it nor
    // shifts when it appears.
    setTextMargins(0, 0, buttonSize, 0);
    setMinimumSize(minimumSizeHint().width(), buttonSize);

    updateSize();
    setToolType(tool);
}

void QToolLineEdit::setToolType(QToolLineEdit::ToolType type)
{
    // Removes the previous action, or one click would run both. It also drops connections that
    // others made to the button's signals through toolButton().
    m_button->disconnect();

    QString glyph;
    QString toolTip;
    void (QToolLineEdit::*action)() = nullptr;
    switch (type) {
    case Clear:
        glyph = QStringLiteral("backspace");
        toolTip = tr("Clear");
        action = &QToolLineEdit::clear;
        break;
    case Paste:
        glyph = QStringLiteral("content_paste");
        toolTip = tr("Paste");
        action = &QToolLineEdit::paste;
        break;
    case Open:
        glyph = QStringLiteral("folder_open");
        toolTip = tr("Open");
        action = &QToolLineEdit::open;
        break;
    }
    if (!action)
        return;

    const QIcon icon = QMaterialIcon::instance()->icon(glyph);
    // When no icon is found, the button keeps the one it had.
    if (!icon.isNull())
        m_button->setIcon(icon);
    m_button->setToolTip(toolTip);
    connect(m_button, &QToolButton::clicked, this, action);
}

void QToolLineEdit::setToolIcon(const QIcon &icon)
{
    m_button->setIcon(icon);
}

void QToolLineEdit::setToolToolTip(const QString &text)
{
    m_button->setToolTip(text);
}

void QToolLineEdit::open()
{
    const QString file = DialogHook::getOpenFileName(this, tr("Select File"), text(), m_filter);
    // An empty result leaves the current text alone.
    if (!file.isEmpty())
        setText(file);
}

void QToolLineEdit::updateSize()
{
    m_button->setFixedSize(buttonSize, buttonSize);
    // Flush right and vertically centred: in a field 40 pixels high, the top is at (40 - 26) / 2 =
    // 7.
    m_button->move(width() - buttonSize, (height() - buttonSize) / 2);
}

void QToolLineEdit::enterEvent(QEvent *event)
{
    m_button->show();
    QLineEdit::enterEvent(event);
}

void QToolLineEdit::leaveEvent(QEvent *event)
{
    m_button->hide();
    QLineEdit::leaveEvent(event);
}

void QToolLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    updateSize();
}

void QToolLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(event);
}

void QToolLineEdit::dropEvent(QDropEvent *event)
{
    const QString dropped = event->mimeData()->text();
    // Replaces the content, where a plain QLineEdit would insert the text at the drop position.
    if (!dropped.isEmpty())
        setText(dropped);
    event->accept();
}
