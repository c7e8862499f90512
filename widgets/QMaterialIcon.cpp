/*
 * Loads an icon font and a table of glyph names from the resources and builds icons from them. The
 * button and action setters all end in stateIcon(), which looks up the glyphs and fills a
 * QFontIconEngine with family, letters and colours. Without a loaded font it returns a null icon,
 * so load() must have succeeded first.
 */
#include "QMaterialIcon.h"

#include "QFontIconEngine.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

// The resources live in this static library; referencing their initialiser
// keeps the linker from dropping them.
static void initWidgetResources()
{
    static bool registered = false;
    if (!registered) {
        Q_INIT_RESOURCE(zorv_widgets);
        registered = true;
    }
}

QMaterialIcon::QMaterialIcon()
    : QObject(nullptr)
    , m_colors{QColor(Qt::black), QColor(Qt::green), QColor(Qt::green),
               QColor(Qt::darkYellow), QColor(Qt::red)}
{
    load();
}

QMaterialIcon *QMaterialIcon::instance()
{
    // Built on the first call, which also loads the font. If no GUI application exists by then,
    // load() has to be called again later.
    static QMaterialIcon icons;
    return &icons;
}

const char *QMaterialIcon::fontResource()
{
    return ":/qtmf/src_v55/MaterialIcons-Regular.ttf";
}

const char *QMaterialIcon::codepointsResource()
{
    return ":/qtmf/src_v55/codepoints";
}

void QMaterialIcon::load()
{
    // Must come first, since the font and the name table are both read from resource paths.
    initWidgetResources();

    // Fonts can only be registered with a GUI application object.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_fontId = -1;
        return;
    }
    m_fontId = QFontDatabase::addApplicationFont(QString::fromLatin1(fontResource()));
    // Without the font the glyph names are not read either.
    if (m_fontId < 0)
        return;
    m_families = QFontDatabase::applicationFontFamilies(m_fontId);

    QFile file(QString::fromLatin1(codepointsResource()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    readCodepoints(&file);
    file.close();
}

int QMaterialIcon::readCodepoints(QIODevice *device)
{
    int entries = 0;
    // Only a read that returns nothing ends the list; blank lines are skipped.
    for (;;) {
        const QByteArray line = device->readLine();
        if (line.isEmpty())
            break;
        const QStringList parts =
            QString::fromLatin1(line).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Lines that are not exactly a name and a code are skipped and not counted.
        if (parts.size() != 2)
            continue;
        bool ok = false;
        const uint code = parts.at(1).toUInt(&ok, 16);
        // "name e000" stores 0xE000. A code that is not hex is stored as 0, which the engine draws
        // as nothing, and still counts as an entry. A repeated name replaces the earlier one.
        m_codepoints.insert(parts.at(0), ok ? ushort(code) : ushort(0));
        ++entries;
    }
    return entries;
}

void QMaterialIcon::unload()
{
    // Only the font is removed; the glyph table and family list stay, but stateIcon() returns null
    // icons until the next load().
    if (m_fontId >= 0) {
        QFontDatabase::removeApplicationFont(m_fontId);
        m_fontId = -1;
    }
}

void QMaterialIcon::setDarkMode(bool dark)
{
    // Replaces all five presets, including a base colour given to setBase(). Icons already made
    // keep the colours copied into their engines.
    if (dark) {
        m_colors = {QColor(0xff, 0xff, 0xff), QColor(0xa5, 0xd6, 0xa7), QColor(0xa5, 0xd6, 0xa7),
                    QColor(0xff, 0x98, 0x00), QColor(0xf4, 0x43, 0x36)};
    } else {
        m_colors = {QColor(0x00, 0x00, 0x00), QColor(0x4c, 0xaf, 0x50), QColor(0x4c, 0xaf, 0x50),
                    QColor(0xff, 0xcc, 0x80), QColor(0xef, 0x9a, 0x9a)};
    }
}

ushort QMaterialIcon::codepoint(const QString &name, bool *found) const
{
    const auto it = m_codepoints.constFind(name);
    const bool known = it != m_codepoints.constEnd();
    // Lets a caller tell an unknown name from one listed with code 0, as both return 0.
    if (found)
        *found = known;
    return known ? it.value() : ushort(0);
}

QColor QMaterialIcon::color(Color preset) const
{
    // A value cast from an int may lie outside the enum, and at() must not get such an index.
    if (preset < Base || preset > Error)
        return QColor();
    return m_colors.at(preset);
}

void QMaterialIcon::setBase(const QColor &color)
{
    m_colors[Base] = color;
}

QIcon QMaterialIcon::stateIcon(const QString &onName, const QString &offName,
                               const QColor &color, const QString &family) const
{
    if (m_fontId < 0)
        return QIcon();

    auto *engine = new QFontIconEngine;
    // value(0) gives an empty string when the list is empty, where at(0) would be out of range.
    // Another family changes only the font; the codes still come from this table.
    engine->setFontFamily(family.isEmpty() ? m_families.value(0) : family);
    engine->setLetter(codepoint(onName), QIcon::On);
    engine->setLetter(codepoint(offName), QIcon::Off);
    engine->setColor(color.isValid() ? color : m_colors.at(Base));
    engine->setActiveColor(m_colors.at(Checked));
    // The QIcon takes ownership of the engine.
    return QIcon(engine);
}

QIcon QMaterialIcon::icon(const QString &name, const QColor &color, const QString &family) const
{
    // With the same glyph for both states, only the colour tells On from Off.
    return stateIcon(name, name, color, family);
}

void QMaterialIcon::setButtonStateIcon(const QString &onName, const QString &offName,
                                       QAbstractButton *button, const QColor &color,
                                       const QString &family) const
{
    // The button is used unchecked, so it must not be null.
    button->setIcon(stateIcon(onName, offName, color, family));
}

void QMaterialIcon::setButtonIcon(const QString &name, QAbstractButton *button,
                                  const QColor &color, const QString &family) const
{
    setButtonStateIcon(name, name, button, color, family);
}

void QMaterialIcon::setActionStateIcon(const QString &onName, const QString &offName,
                                       QAction *action, const QColor &color,
                                       const QString &family) const
{
    // The action must not be null either. It gets a finished icon, so a later preset change needs
    // another call.
    action->setIcon(stateIcon(onName, offName, color, family));
}

void QMaterialIcon::setActionIcon(const QString &name, QAction *action, const QColor &color,
                                  const QString &family) const
{
    setActionStateIcon(name, name, action, color, family);
}
