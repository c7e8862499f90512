/*
 * Reads and writes the settings described by the table's entries. A missing key gives the entry's
 * default, and numbers also pass through held(), so callers get a usable value whatever the store
 * contains.
 */
#include "Preferences.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStandardPaths>

namespace Preferences {

bool Flag::read(const QSettings &settings) const
{
    return settings.value(name(), fallback).toBool();
}

void Flag::write(QSettings &settings, bool value) const
{
    settings.setValue(name(), value);
}

int Number::defaultValue() const
{
    return systemFallback ? systemFallback() : fallback;
}

// With Clamp, a Poll of 50 reads as 100 and 9000 as 5000; with Fallback, an EditorTheme of 7 reads
// as the default 0. The 64-bit parameter lets an unsigned 3000000000 arrive intact and be clamped
// to the maximum.
int Number::held(qint64 value) const
{
    if (value >= minimum && value <= maximum)
        return int(value);
    if (outOfRange == OutOfRange::Fallback)
        return defaultValue();
    return value < minimum ? minimum : maximum;
}

int Number::read(const QSettings &settings) const
{
    const QVariant value = settings.value(name(), defaultValue());
    // A value that does not convert reads as 0, then held to the range.
    return held(stored == Stored::UInt ? qint64(value.toUInt()) : qint64(value.toInt()));
}

// Stores the number as given; the range is applied on reading.
void Number::write(QSettings &settings, int value) const
{
    settings.setValue(name(), value);
}

QString Text::defaultValue() const
{
    return fallback ? fallback() : QString();
}

QString Text::read(const QSettings &settings) const
{
    return settings.value(name(), defaultValue()).toString();
}

void Text::write(QSettings &settings, const QString &value) const
{
    settings.setValue(name(), value);
}

QString defaultProjectDirectory()
{
    // A fresh account may have no Documents folder yet: the home folder is
    // always there.
    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString systemFixedFontFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

// A font sized in pixels reports -1 here, which EditorFontSize then raises to its minimum of 5.
int applicationFontPointSize()
{
    return QApplication::font().pointSize();
}

} // namespace Preferences
