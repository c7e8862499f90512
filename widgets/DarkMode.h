#pragma once

#include <QColor>
#include <QString>

class QCommandLineParser;

// The application look: one process-wide dark-theme flag, decided from the
// desktop setting, the "--ignore-dark" option and a settings key, and the
// dark palette that goes with it.

// The dark-theme flag; the first call reads the desktop setting once.
bool isDarkMode();
// Reads the desktop setting (and marks it as read); does not store the flag.
bool systemDarkMode();
// Registers "--ignore-dark" with the parser.
bool addDarkModeOption(QCommandLineParser *parser);
// Decides the look at start-up and installs the dark one when it applies.
bool setupDarkMode(const QCommandLineParser *parser, const QString &settingsKey);
// Installs the Fusion style, the dark palette and the tool tip style sheet.
void applyDarkPalette();
// Installs the dark look on a new application object when the flag is set.
void reapplyDarkMode();
QColor darkModeTextColor();
// Replaces a leading "%USERPROFILE%" or "%HOMEPATH%" with the user's home
// directory and returns the canonical path (empty when it does not exist).
QString expandHomePath(const QString &path);
