/*
 * Builds the window around a single SVG widget in a vertical layout; load() then swaps the drawing
 * and the title.
 */
#include "SvgViewer.h"

#include <QFileInfo>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QVBoxLayout>

SvgViewer::SvgViewer(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SvgViewer"));
    resize(470, 356);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    widget = new QSvgWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout->addWidget(widget);
    setWindowTitle(tr("SVG Viewer"));
}

void SvgViewer::load(QString file)
{
    // A file that cannot be read as SVG must not leave the previous drawing.
    if (!widget->renderer()->load(file))
        widget->load(QByteArray());
    widget->update();
    // Only the last path part is used, so "/a/b/main.svg" gives "main.svg", even if loading
    // failed.
    setWindowTitle(QFileInfo(file).fileName());
}
