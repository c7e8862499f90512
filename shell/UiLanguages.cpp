/*
 * Finds the interface languages by listing the .qm files in the resources, and installs the
 * translators for a chosen one. The stored language value links the parts: the combo box selects
 * by it, and loadTranslators reads it and passes it to installTranslators. The list returned there
 * must go to removeTranslators, which deletes its entries.
 */
#include "UiLanguages.h"

#include "Preferences.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

#include <memory>

QList<QLocale> listUiLanguages()
{
    QList<QLocale> languages{QLocale(QLocale::English, QLocale::UnitedStates)};
    const QStringList entries = QDir(QStringLiteral(":/lang/")).entryList({QStringLiteral("*.qm")});
    for (QString name : entries) {
        name.remove(QStringLiteral(".qm"));
        if (!name.contains(QLatin1Char('_')))
            continue;
        // The part before the first underscore is the catalogue's own name: "app_pt_BR" leaves
        // "pt_BR".
        QStringList parts = name.split(QLatin1Char('_'));
        parts.removeFirst();
        languages << QLocale(parts.join(QLatin1Char('_')));
    }
    return languages;
}

QString uiLanguageDisplayText(const QLocale &locale)
{
    return QLocale::languageToString(locale.language()) + QStringLiteral(" (") +
           QLocale::countryToString(locale.country()) + QStringLiteral(")");
}

void fillLanguageCombo(QSettings *settings, QComboBox *combo)
{
    combo->clear();
    // The C locale as item data marks the "System" entry.
    combo->addItem(QCoreApplication::translate("VyASMPreferences", "System"), QLocale(QLocale::C));
    for (const QLocale &locale : listUiLanguages())
        combo->addItem(uiLanguageDisplayText(locale), locale);
    const QString stored = Preferences::Language.read(*settings);
    if (stored.isEmpty())
        combo->setCurrentIndex(0);
    else
        combo->setCurrentText(uiLanguageDisplayText(QLocale(stored)));
}

QString uiLanguageCode(const QString &stored)
{
    const QLocale locale(stored.isEmpty() ? QLocale::system().name() : stored);
    if (locale.language() == QLocale::C)
        return QStringLiteral("en");
    return locale.name().section(QLatin1Char('_'), 0, 0);
}

QList<QTranslator *> loadTranslators(QApplication &application, QSettings *settings, const QString &folder)
{
    Q_UNUSED(application)
    std::unique_ptr<QSettings> own;
    // A null settings pointer means the default store, kept alive by own until the value has been
    // read.
    if (!settings) {
        own.reset(new QSettings);
        settings = own.get();
    }
    return installTranslators(Preferences::Language.read(*settings), folder);
}

QList<QTranslator *> installTranslators(const QString &language, const QString &folder)
{
    const QString lang = language.isEmpty() ? QLocale::system().name() : language;

    QList<QTranslator *> installed;
    auto *qtCatalogue = new QTranslator;
    if (qtCatalogue->load(QStringLiteral("qt_") + lang, QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtCatalogue);
        installed << qtCatalogue;
    } else {
        // Only translators that loaded enter the list, so it may hold two, one or none.
        delete qtCatalogue;
    }

    // Only the language code is matched: "de_AT" gives "de" and so finds a catalogue ending in
    // "_de_DE.qm". If several fit, the first by name is taken.
    const QString primary = lang.section(QLatin1Char('_'), 0, 0);
    const QString directory = QStringLiteral(":/%1/").arg(folder);
    const QStringList entries = QDir(directory).entryList({QStringLiteral("*_%1*.qm").arg(primary)});
    if (!entries.isEmpty()) {
        auto *catalogue = new QTranslator;
        if (catalogue->load(QStringLiteral(":/%1/%2").arg(folder, entries.first()))) {
            // Qt searches the translator installed last first, so this catalogue takes precedence
            // over Qt's own.
            QCoreApplication::installTranslator(catalogue);
            installed << catalogue;
        } else {
            delete catalogue;
        }
    }
    return installed;
}

void removeTranslators(const QList<QTranslator *> &translators)
{
    for (QTranslator *translator : translators) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}
