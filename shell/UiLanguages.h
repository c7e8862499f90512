#pragma once

// The interface languages ZorvIDE carries as translation catalogues in the
// resources, the language list of the preferences and the translators
// installed at every start of the IDE.

#include <QList>
#include <QLocale>
#include <QString>

class QApplication;
class QComboBox;
class QSettings;
class QTranslator;

// English (the language of the texts), then one locale per catalogue in ":/lang/".
QList<QLocale> listUiLanguages();
// "Language (Country)" as the language list shows a locale.
QString uiLanguageDisplayText(const QLocale &locale);
// Fills the combo box with "System" and the languages and selects the stored one.
void fillLanguageCombo(QSettings *settings, QComboBox *combo);
// The language a "UI/Language" value shows the IDE in, as the catalogues are
// chosen by it: the language code of the value, or of the system locale for
// an empty one; the untranslated "C" locale counts as English.
QString uiLanguageCode(const QString &stored);
// Installs Qt's and the program's catalogue for "UI/Language"; the caller owns the result.
QList<QTranslator *> loadTranslators(QApplication &application, QSettings *settings, const QString &folder);
// The same for a language given as "UI/Language" holds it (empty: the system's).
QList<QTranslator *> installTranslators(const QString &language, const QString &folder);
// Removes the translators from the application and deletes them.
void removeTranslators(const QList<QTranslator *> &translators);
