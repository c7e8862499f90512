#pragma once

#include <QMap>
#include <QObject>
#include <QStringList>

class QIODevice;

// Reads a language definition document:
//   <root>
//     <section name="Keyword"><name>if</name><name>while</name></section>
//   </root>
// into a map from section name to its words. Sections are listed in ascending
// order of their names, words in document order.
class QLanguage : public QObject
{
    Q_OBJECT

public:
    explicit QLanguage(QIODevice *device = nullptr, QObject *parent = nullptr);

    // Reads the document from device (already open or openable read-only).
    // Returns whether it was read; a failed read leaves no sections.
    bool load(QIODevice *device);
    bool isLoaded() const { return m_loaded; }

    QStringList keys() const { return m_sections.keys(); }
    QStringList names(const QString &key) const { return m_sections.value(key); }

private:
    QMap<QString, QStringList> m_sections;
    bool m_loaded = false;
};
