#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Saves pictures of widgets for a person to look at: <gallery>/<look>/<name>.png,
// where <gallery> is $ZORV_GALLERY_DIR (set by zorv_add_qt_test) or ./gallery.
// Made after the look is set up, it wraps the style as the programs do
// (fitGroupBoxTitles).
//
// With $ZORV_GALLERY_LANGUAGE set (zorv_add_qt_test's RUSSIAN_SCENARIOS), every
// application object of the process gets Qt's catalogue and the program's
// catalogue ($ZORV_TRANSLATIONS_DIR/zorvide_<language>.qm) as it is built, and
// the pictures go to <gallery>/<language>-<look>/.
class Gallery
{
public:
    explicit Gallery(const QString &look);

    QString directory() const { return m_directory; }
    // Shows and lays out the widget, grabs it and writes the PNG; returns the
    // file path, or an empty string when it could not be written. A text cut
    // off (clippedTexts) fails the running test, in every language.
    QString save(QWidget *widget, const QString &name) const;

    // The visible texts below `root` that get less width than they need:
    // button, label and group box texts, and the shown item of a closed list.
    static QStringList clippedTexts(QWidget *root);

    // The language the pictures are taken in; empty for the source texts.
    static QString language();

private:
    QString m_directory;
};
