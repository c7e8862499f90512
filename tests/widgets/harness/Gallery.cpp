/*
 * Writes pictures of widgets as PNG files and fails the running test when a text in them has too
 * little width. The constructor settles and creates the folder, then save() shows the widget,
 * grabs it and passes it to clippedTexts(). Translation does not depend on a Gallery object: a
 * startup function loads the catalogues while the application object is being built, before
 * widgets ask for their texts. Both sides read the language from the same environment variable, so
 * it must not change in between.
 */
#include "Gallery.h"

#include "GroupBoxTitleStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTextDocument>
#include <QTranslator>
#include <QWidget>

namespace {

// Runs in every application object's constructor. A catalogue that does not
// load ends the test: pictures silently left in English would pass unseen.
void installGalleryLanguage()
{
    const QString language = Gallery::language();
    if (language.isEmpty())
        return;
    const QString programFolder = qEnvironmentVariable("ZORV_TRANSLATIONS_DIR");
    // For the language "ru" these are qt_ru and zorvide_ru. Qt searches the translator installed
    // last first, so the program's catalogue takes precedence over Qt's.
    const struct
    {
        QString name;
        QString folder;
    } catalogues[] = {
        {QStringLiteral("qt_") + language, QLibraryInfo::location(QLibraryInfo::TranslationsPath)},
        {QStringLiteral("zorvide_") + language, programFolder},
    };
    for (const auto &catalogue : catalogues) {
        // installTranslator() does not take ownership, so the application object is made the
        // parent and deletes the translator with itself.
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(catalogue.name, catalogue.folder))
            qFatal("gallery language %s: cannot load %s from %s", qPrintable(language), qPrintable(catalogue.name),
                   qPrintable(catalogue.folder));
        QCoreApplication::installTranslator(translator);
    }
}

} // namespace

// Registers the function during static initialisation, so it is in place before main() creates the
// application.
Q_COREAPP_STARTUP_FUNCTION(installGalleryLanguage)

QString Gallery::language()
{
    return qEnvironmentVariable("ZORV_GALLERY_LANGUAGE");
}

Gallery::Gallery(const QString &look)
{
    QString root = qEnvironmentVariable("ZORV_GALLERY_DIR");
    if (root.isEmpty())
        root = QDir::current().filePath(QStringLiteral("gallery"));
    const QString folder = language().isEmpty() ? look : language() + QLatin1Char('-') + look;
    m_directory = QDir(root).filePath(folder);
    // Creates missing parent folders too and accepts a folder that exists. A failure here shows up
    // later, as an empty path from save().
    QDir().mkpath(m_directory);
    // As the IDE and the updater draw group box titles.
    fitGroupBoxTitles();
}

QString Gallery::save(QWidget *widget, const QString &name) const
{
    widget->show();
    // Lets pending layout and polish events run, so that both the picture and the widths measured
    // afterwards are final.
    QApplication::processEvents();
    const QString path = QDir(m_directory).filePath(name + QStringLiteral(".png"));
    const bool saved = widget->grab().save(path, "PNG");
    // The picture is kept for a person to look at, and the test fails.
    const QStringList clipped = clippedTexts(widget);
    if (!clipped.isEmpty()) {
        const QString message = QStringLiteral("%1: texts cut off: %2").arg(name, clipped.join(QStringLiteral("; ")));
        // qFail() marks the test as failed but does not leave the function, so the path is still
        // returned and the caller can go on to further pictures.
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    }
    return saved ? path : QString();
}

QStringList Gallery::clippedTexts(QWidget *root)
{
    QStringList clipped;
    // Only descendants are visited; root's own text is not measured.
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        // Visibility is judged relative to root, so widgets on a hidden page are skipped even
        // though they exist and may never have been laid out.
        if (!widget->isVisibleTo(root) || widget->width() <= 0)
            continue;
        QString text;
        int available = 0;
        int needed = 0;
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // Tool buttons show "..." beside their icon; only words count.
            text = button->text();
            if (text.isEmpty() || text == QLatin1String("..."))
                continue;
            available = button->width();
            // The size hint includes icon and margins, so it is compared with the full width of
            // the button. One that is 80 wide with a hint of 96 is reported as "80 of 96 px".
            needed = button->sizeHint().width();
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            // Wrapped and rich texts lay themselves out in what they get.
            text = label->text();
            if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text))
                continue;
            available = label->width();
            needed = label->sizeHint().width();
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // An editable list scrolls its text; a closed one shows the current item.
            text = combo->currentText();
            if (text.isEmpty() || combo->isEditable())
                continue;
            // The frame and arrow take part of the box, so the style is asked for the text field
            // alone, and that is compared with the bare width of the text.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            available = combo->style()
                            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                            .width();
            needed = combo->fontMetrics().horizontalAdvance(text);
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            text = group->title();
            if (text.isEmpty())
                continue;
            QStyleOptionGroupBox option;
            // initFrom() copies only general state such as rectangle, font metrics and palette.
            // Title and sub-controls must be added by hand, because the style places the label
            // from them.
            option.initFrom(group);
            option.text = text;
            option.subControls = QStyle::SC_GroupBoxLabel;
            // The check box takes room beside the title, so the style has to know of it to place
            // the label.
            if (group->isCheckable())
                option.subControls |= QStyle::SC_GroupBoxCheckBox;
            available = group->style()
                            ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group)
                            .width();
            needed = group->fontMetrics().horizontalAdvance(text);
        } else {
            continue;
        }
        // Equal widths count as fitting.
        if (available < needed)
            clipped << QStringLiteral("%1 \"%2\" (%3 of %4 px)")
                           .arg(widget->objectName(), text)
                           .arg(available)
                           .arg(needed);
    }
    return clipped;
}
