#ifndef GALLERY_H
#define GALLERY_H

#include <QString>

class QWidget;

// Saves pictures of widgets for a person to look at: <gallery>/<look>/<name>.png,
// where <gallery> is $ZORV_GALLERY_DIR (set by zorv_add_qt_test) or ./gallery.
class Gallery
{
public:
    explicit Gallery(const QString &look);

    QString directory() const { return m_directory; }
    // Shows and lays out the widget, grabs it and writes the PNG; returns the
    // file path, or an empty string when it could not be written.
    QString save(QWidget *widget, const QString &name) const;

private:
    QString m_directory;
};

#endif // GALLERY_H
