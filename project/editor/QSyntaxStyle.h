#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QTextCharFormat>

// A named set of text formats read from a style-scheme XML document:
//   <style-scheme version="1.0" name="...">
//     <style name="Keyword" foreground="#rrggbb" background="#rrggbb" bold="true"
//            italic="true" underlineStyle="WaveUnderline" underlineColor="#rrggbb"/>
//   </style-scheme>
// Editors paint their text, line numbers, current line and brackets from it, and
// highlighters look their formats up in it by name.
class QSyntaxStyle : public QObject
{
    Q_OBJECT

public:
    explicit QSyntaxStyle(QObject *parent = nullptr);

    // Parses a style-scheme document. On success the formats are replaced and the
    // style is marked loaded; on failure nothing changes and false is returned.
    bool load(const QString &xml);
    bool isLoaded() const { return m_loaded; }
    QString name() const { return m_name; }

    // The format stored under name; an empty (plain) format when there is none.
    QTextCharFormat getFormat(const QString &name) const;
    bool hasFormat(const QString &name) const { return m_formats.contains(name); }
    QStringList formatNames() const { return m_formats.keys(); }

    // The light style, loaded once from ":/default_style.xml".
    static QSyntaxStyle *defaultStyle();
    // The dark style, loaded from ":/drakula.xml"; never null, possibly not loaded
    // (a failed load is tried again by the next call).
    static QSyntaxStyle *darkStyle();

private:
    static void loadResource(QSyntaxStyle *style, const QString &path);

    QString m_name;
    QMap<QString, QTextCharFormat> m_formats;
    bool m_loaded = false;
};
