#pragma once

#include <QWidget>

class QSvgWidget;
class QVBoxLayout;

// A plain window that shows one SVG drawing stretched to its size (the
// project's schematic). Closing it only hides it.
class SvgViewer : public QWidget
{
    Q_OBJECT

public:
    explicit SvgViewer(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QSvgWidget *svgWidget() const { return widget; }

public slots:
    // Replaces the drawing with the file's and titles the window with the file's
    // name. A missing or invalid file leaves the drawing empty. Does not show the
    // window.
    void load(QString file);

private:
    QVBoxLayout *verticalLayout;
    QSvgWidget *widget;
};
