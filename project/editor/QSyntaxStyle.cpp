/*
 * Turns a style-scheme document into named text formats and provides the two shared built-in
 * styles. load() walks the XML, readFormat() converts the attributes of one style element, and the
 * result replaces the old formats only when the whole document is well formed. The shared styles
 * fill themselves from their resource on first use through loadResource(), and callers then look
 * formats up by name.
 */
#include "QSyntaxStyle.h"

#include "EditorResources.h"

#include <QColor>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// Compares the exact, case-sensitive name. On false the output is left untouched, so the caller
// may read it only after true; a missing attribute arrives as empty text and matches no entry.
bool parseUnderlineStyle(const QStringRef &text, QTextCharFormat::UnderlineStyle *style)
{
    static const struct {
        const char *name;
        QTextCharFormat::UnderlineStyle style;
    } styles[] = {
        {"NoUnderline", QTextCharFormat::NoUnderline},
        {"SingleUnderline", QTextCharFormat::SingleUnderline},
        {"DashUnderline", QTextCharFormat::DashUnderline},
        {"DotLine", QTextCharFormat::DotLine},
        {"DashDotLine", QTextCharFormat::DashDotLine},
        {"DashDotDotLine", QTextCharFormat::DashDotDotLine},
        {"WaveUnderline", QTextCharFormat::WaveUnderline},
        {"SpellCheckUnderline", QTextCharFormat::SpellCheckUnderline},
    };
    for (const auto &entry : styles) {
        if (text == QLatin1String(entry.name)) {
            *style = entry.style;
            return true;
        }
    }
    return false;
}

// Sets a property only for an attribute that is present and valid. Users of the format can
// therefore tell by hasProperty() what the style left open and choose their own fallback, as the
// line number strip does.
QTextCharFormat readFormat(const QXmlStreamAttributes &attributes)
{
    QTextCharFormat format;
    const QColor foreground(attributes.value("foreground").toString());
    if (attributes.hasAttribute("foreground") && foreground.isValid())
        format.setForeground(foreground);
    const QColor background(attributes.value("background").toString());
    if (attributes.hasAttribute("background") && background.isValid())
        format.setBackground(background);
    // Only the exact text "true" counts; with another value the weight stays unset rather than
    // becoming normal.
    if (attributes.value("bold") == QLatin1String("true"))
        format.setFontWeight(QFont::Bold);
    if (attributes.value("italic") == QLatin1String("true"))
        format.setFontItalic(true);
    QTextCharFormat::UnderlineStyle underline;
    if (parseUnderlineStyle(attributes.value("underlineStyle"), &underline))
        format.setUnderlineStyle(underline);
    const QColor underlineColor(attributes.value("underlineColor").toString());
    if (attributes.hasAttribute("underlineColor") && underlineColor.isValid())
        format.setUnderlineColor(underlineColor);
    return format;
}

} // namespace

QSyntaxStyle::QSyntaxStyle(QObject *parent)
    : QObject(parent)
{
}

bool QSyntaxStyle::load(const QString &xml)
{
    QXmlStreamReader reader(xml);
    QString name;
    QMap<QString, QTextCharFormat> formats;
    bool sawScheme = false;

    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("style-scheme")) {
            sawScheme = true;
            name = reader.attributes().value("name").toString();
        } else if (reader.name() == QLatin1String("style") && sawScheme) {
            const QString formatName = reader.attributes().value("name").toString();
            // A later style element with the same name replaces the earlier one; an element
            // without a name is ignored.
            if (!formatName.isEmpty())
                formats.insert(formatName, readFormat(reader.attributes()));
        }
    }
    // Empty input also ends here, since the reader reports a premature end of the document.
    if (reader.hasError() || !sawScheme)
        return false;

    m_name = name;
    m_formats = formats;
    m_loaded = true;
    return true;
}

QTextCharFormat QSyntaxStyle::getFormat(const QString &name) const
{
    return m_formats.value(name);
}

void QSyntaxStyle::loadResource(QSyntaxStyle *style, const QString &path)
{
    initEditorResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    // Keeps only the bytes before the first zero byte, so zero padding after the closing tag does
    // not reach the XML parser as content.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    // The result is not passed on; callers see a failure as isLoaded() staying false.
    style->load(QString::fromUtf8(bytes));
}

QSyntaxStyle *QSyntaxStyle::defaultStyle()
{
    // One instance serves all callers and lives until the program ends, so it must not be deleted,
    // and a load() on it changes the style for everyone who uses it.
    static QSyntaxStyle style;
    if (!style.isLoaded())
        loadResource(&style, QStringLiteral(":/default_style.xml"));
    return &style;
}

QSyntaxStyle *QSyntaxStyle::darkStyle()
{
    static QSyntaxStyle style;
    if (!style.isLoaded())
        loadResource(&style, QStringLiteral(":/drakula.xml"));
    return &style;
}
