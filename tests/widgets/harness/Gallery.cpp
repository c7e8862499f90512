#include "Gallery.h"

#include "GroupBoxTitleStyle.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPixmap>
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
    const struct
    {
        QString name;
        QString folder;
    } catalogues[] = {
        {QStringLiteral("qt_") + language, QLibraryInfo::location(QLibraryInfo::TranslationsPath)},
        {QStringLiteral("zorvide_") + language, programFolder},
    };
    for (const auto &catalogue : catalogues) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(catalogue.name, catalogue.folder))
            qFatal("gallery language %s: cannot load %s from %s", qPrintable(language), qPrintable(catalogue.name),
                   qPrintable(catalogue.folder));
        QCoreApplication::installTranslator(translator);
    }
}

} // namespace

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
    QDir().mkpath(m_directory);
    // As the IDE and the updater draw group box titles.
    fitGroupBoxTitles();
}

QString Gallery::save(QWidget *widget, const QString &name) const
{
    widget->show();
    QApplication::processEvents();
    const QString path = QDir(m_directory).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path, "PNG") ? path : QString();
}
