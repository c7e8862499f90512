/*
 * Takes a file path in two ways, by drag and drop or from a dialog opened by a double click. Both
 * store the path under SettingsKey before they emit changed(), so a receiver finds the setting up
 * to date. A drop also shows the file name, while a dialog choice leaves the text alone and
 * switches drops off. clear() restores the prompt and takes drops again.
 */
#include "DropArea.h"

#include "DarkMode.h"
#include "DialogHook.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QSettings>
#include <QSvgRenderer>
#include <QUrl>

const char *const DropArea::SettingsKey = "UI/DropArea_File";

DropArea::DropArea(QWidget *parent)
    : QLabel(parent)
    , m_dark(isDarkMode())
{
    setAlignment(Qt::AlignCenter);
    // The prompt has a line break; file names are escaped before they are shown.
    setTextFormat(Qt::RichText);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFrameStyle(QFrame::NoFrame);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() + 2);
    setFont(f);
    clear();
}

void DropArea::clear()
{
    setAcceptDrops(true);
    // Qualified on purpose: DropArea::setText() discards its argument, so the prompt would not
    // appear.
    QLabel::setText(tr("Drop firmware file<br>here"));
}

void DropArea::setText(const QString &text)
{
    Q_UNUSED(text);
}

// An empty result means refusal: no data, no URL, several URLs or a remote one. Only the URL is
// examined, so whether the path is a readable file is left to the receiver of changed().
QString DropArea::singleLocalFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return QString();
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

void DropArea::dragEnterEvent(QDragEnterEvent *event)
{
    if (singleLocalFile(event->mimeData()).isEmpty())
        return;
    setFrameStyle(QFrame::Sunken); // value 48: sunken shadow, no frame shape
    event->acceptProposedAction();
}

void DropArea::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void DropArea::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void DropArea::dropEvent(QDropEvent *event)
{
    const QString path = singleLocalFile(event->mimeData());
    if (path.isEmpty())
        return;
    QSettings().setValue(SettingsKey, path);
    // Set before the signal: a receiver may call clear() while handling it, and the name would
    // then overwrite the prompt.
    QLabel::setText(QFileInfo(path).fileName().toHtmlEscaped());
    emit changed(path);
    event->acceptProposedAction();
}

void DropArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    QFileDialog dialog(this, tr("Select DFU File"), QSettings().value(SettingsKey).toString(),
                       tr("DFU Files (*.dfu)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (DialogHook::exec(&dialog) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return;
    QSettings().setValue(SettingsKey, files.first());
    // Drops stop before the choice is handed on: a receiver that refuses
    // the package clears the area at once, which takes drops again.
    setAcceptDrops(false);
    emit changed(files.first());
}

// The side is the smallest of half the height, a third of the width and 128. At 240 x 200 that is
// min(100, 80, 128) = 80, placed at x 8, y 199 - 80 - 8 = 111.
QRect DropArea::pictureRect() const
{
    const int w = width() - 1;
    const int h = height() - 1;
    const int side = qMin(qMin((h + 1) / 2, (w + 1) / 3), 128);
    return QRect(8, h - side - 8, side, side);
}

void DropArea::paintEvent(QPaintEvent *event)
{
    {
        // The enclosing block ends this painter before QLabel::paintEvent() paints the same
        // widget, which allows one active painter at a time. The text lands on top.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int w = width() - 1;
        const int h = height() - 1;
        QPen pen(QColor(m_dark ? "#80ffffff" : "#80000000"));
        pen.setWidth(1);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(QColor(m_dark ? "#a0303030" : "#a0d6d6d6"));
        painter.drawRoundedRect(QRect(1, 1, w - 1, h - 1), 5, 5, Qt::AbsoluteSize);
        pen.setStyle(Qt::DashLine);
        pen.setWidth(3);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRect(6, 6, w - 11, h - 11), 5, 5, Qt::AbsoluteSize);
        QSvgRenderer picture(QStringLiteral(":/dfu/images/firmware.svg"));
        if (picture.isValid())
            picture.render(&painter, pictureRect());
    }
    QLabel::paintEvent(event);
}
