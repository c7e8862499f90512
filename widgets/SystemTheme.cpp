/*
 * Answers the dark theme question with the installed query, or from the palette when there is
 * none.
 */
#include "SystemTheme.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
SystemTheme::Query &currentQuery()
{
    // Created on first use, so a query can be installed even during static initialization.
    static SystemTheme::Query query;
    return query;
}
} // namespace

bool SystemTheme::appsUseDarkTheme()
{
    const Query &query = currentQuery();
    return query ? query() : paletteIsDark();
}

void SystemTheme::setQuery(Query query)
{
    currentQuery() = std::move(query);
}

bool SystemTheme::paletteIsDark()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    // Lightness runs from 0 to 255, so this splits it in the middle.
    return window.lightness() < 128;
}
