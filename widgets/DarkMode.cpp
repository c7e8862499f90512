/*
 * Keeps the dark-theme decision in one flag that outlives any application object, and turns it
 * into a style, palette and style sheet. The desktop setting is read on first need and is the
 * starting value; start-up may then override it, and later queries return the result. The palette
 * functions act on the QApplication, so one must exist before they run.
 */
#include "DarkMode.h"

#include "SystemTheme.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

namespace {
bool darkThemeFlag = false;
bool systemSettingRead = false;

const QString ignoreDarkOption = QStringLiteral("ignore-dark");
} // namespace

bool isDarkMode()
{
    // systemDarkMode() sets the mark itself, so this branch runs once and a later start-up
    // decision is not overwritten.
    if (!systemSettingRead)
        darkThemeFlag = systemDarkMode();
    return darkThemeFlag;
}

bool systemDarkMode()
{
    systemSettingRead = true;
    return SystemTheme::appsUseDarkTheme();
}

bool addDarkModeOption(QCommandLineParser *parser)
{
    return parser->addOption(QCommandLineOption(
        QStringList{ignoreDarkOption},
        QCoreApplication::translate("DarkMode", "Ignore the system-wide dark theme setting.")));
}

bool setupDarkMode(const QCommandLineParser *parser, const QString &settingsKey)
{
    if (!systemSettingRead)
        darkThemeFlag = systemDarkMode();

    // The option beats both the desktop and the stored setting: it returns before the settings are
    // read. A null parser skips this step.
    if (parser && parser->isSet(ignoreDarkOption)) {
        darkThemeFlag = false;
        return true;
    }

    if (!settingsKey.isEmpty()) {
        QSettings settings;
        // The desktop's answer serves as the default, so an absent key keeps it, while a stored
        // false gives the light look on a dark desktop.
        darkThemeFlag = settings.value(settingsKey, darkThemeFlag).toBool();
    }

    if (darkThemeFlag)
        applyDarkPalette();
    return true;
}

void applyDarkPalette()
{
    // The style goes first because changing it can reset the palette. Without Fusion the current
    // style stays and still gets the colours.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);

    const QColor window(0x35, 0x35, 0x35);
    const QColor white(Qt::white);
    const QColor blue(0x2a, 0x82, 0xda);
    const QColor grey(0x80, 0x80, 0x80);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, white);
    palette.setColor(QPalette::Base, QColor(0x19, 0x19, 0x19));
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, blue);
    palette.setColor(QPalette::ToolTipText, white);
    palette.setColor(QPalette::Text, white);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, white);
    palette.setColor(QPalette::Link, blue);
    palette.setColor(QPalette::Highlight, blue);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    // Must follow the general Button colour, which fills every group. Halving 0x80 gives active
    // buttons 0x40, a little lighter than the 0x35 of the window.
    palette.setColor(QPalette::Active, QPalette::Button, grey.darker(200));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    palette.setColor(QPalette::Disabled, QPalette::Text, grey);
    palette.setColor(QPalette::Disabled, QPalette::Light, window);
    QApplication::setPalette(palette);

    qApp->setStyleSheet(QStringLiteral(
        "QToolTip { color: #ffffff; background-color: #2a82da; border: 1px solid white; }"));
}

void reapplyDarkMode()
{
    if (isDarkMode())
        applyDarkPalette();
}

QColor darkModeTextColor()
{
    return isDarkMode() ? QColor(0xe2, 0xe2, 0xe2) : QColor(0x3a, 0x3a, 0x3a);
}

QString expandHomePath(const QString &path)
{
    if (path.startsWith(QLatin1String("%USERPROFILE%"))
        || path.startsWith(QLatin1String("%HOMEPATH%"))) {
        // The search starts at 1 to skip the opening percent sign. In "%HOMEPATH%/a" the closing
        // one is at 9, so "/a" is appended to the home directory.
        const int end = path.indexOf(QLatin1Char('%'), 1);
        return QFileInfo(QDir::homePath() + path.mid(end + 1)).canonicalFilePath();
    }
    return QFileInfo(path).canonicalFilePath();
}
