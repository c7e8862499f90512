/*
 * Parses a language definition stream into the map that keys() and names() read. The constructor
 * forwards a given device to load(), which may be called again later. A load first drops the
 * former sections, collects the new ones in a local map and stores them only once the whole
 * document has parsed.
 */
#include "QLanguage.h"

#include <QIODevice>
#include <QXmlStreamReader>

QLanguage::QLanguage(QIODevice *device, QObject *parent)
    : QObject(parent)
{
    if (device)
        load(device);
}

bool QLanguage::load(QIODevice *device)
{
    m_sections.clear();
    m_loaded = false;
    if (!device)
        return false;
    // A device opened here stays open on return; closing it is left to its owner.
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly))
        return false;

    QXmlStreamReader reader(device);
    QMap<QString, QStringList> sections;
    bool sawRoot = false;
    QString section;
    bool inSection = false;

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!sawRoot) {
                if (reader.name() != QLatin1String("root")) {
                    reader.raiseError(QStringLiteral("the document element is not root"));
                    break;
                }
                sawRoot = true;
            } else if (reader.name() == QLatin1String("section")) {
                section = reader.attributes().value("name").toString();
                inSection = true;
                // Sections that share a name share one list, so the words of a later one are
                // appended.
                sections[section]; // an empty section still lists its name
            } else if (reader.name() == QLatin1String("name") && inSection) {
                // Reading the text also consumes the word's closing tag; text inside nested
                // elements is left out.
                const QString word =
                    reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                if (!word.isEmpty())
                    sections[section].append(word);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (reader.name() == QLatin1String("section"))
                inSection = false;
        }
    }
    if (reader.hasError() || !sawRoot)
        return false;

    m_sections = sections;
    m_loaded = true;
    return true;
}
