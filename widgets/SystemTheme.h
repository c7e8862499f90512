#pragma once

#include <functional>

// The desktop's light/dark application theme setting, behind a small
// replaceable layer: the default answer comes from the platform's palette,
// tests and other platforms install their own query.
class SystemTheme
{
public:
    using Query = std::function<bool()>;

    // True when the desktop asks applications to use a dark theme.
    static bool appsUseDarkTheme();

    // Replaces the query; an empty function restores the platform default.
    static void setQuery(Query query);

    // Platform default: a dark window colour in the application's default
    // palette means a dark desktop theme. False without an application.
    static bool paletteIsDark();
};
