#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QStringList>
#include <QVector>

class QAbstractButton;
class QAction;
class QIODevice;

// The process-wide Material Icons set: loads the icon font and its glyph
// names from the resources, keeps the five colour presets (also the shared
// colours for success, warning and error text) and makes icons by glyph name.
class QMaterialIcon : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor base READ base WRITE setBase)

public:
    enum Color { Base = 0, Checked = 1, Success = 2, Warning = 3, Error = 4 };
    Q_ENUM(Color)

    // Set by the constructor; the IDE shell reads and clears it to learn
    // whether the font was loaded in the current application pass.
    bool firstUse = true;

    static QMaterialIcon *instance();

    void load();
    void unload();
    void setDarkMode(bool dark);

    ushort codepoint(const QString &name, bool *found = nullptr) const;
    QColor color(Color preset) const;
    QColor base() const { return color(Base); }
    void setBase(const QColor &color);

    // Merges "name hhhh" lines into the glyph table; returns the entries read.
    int readCodepoints(QIODevice *device);

    bool isLoaded() const { return m_fontId >= 0; }
    QStringList families() const { return m_families; }

    QIcon stateIcon(const QString &onName, const QString &offName,
                    const QColor &color = QColor(), const QString &family = QString()) const;
    QIcon icon(const QString &name, const QColor &color = QColor(),
               const QString &family = QString()) const;

    void setButtonStateIcon(const QString &onName, const QString &offName, QAbstractButton *button,
                            const QColor &color = QColor(), const QString &family = QString()) const;
    void setButtonIcon(const QString &name, QAbstractButton *button,
                       const QColor &color = QColor(), const QString &family = QString()) const;
    void setActionStateIcon(const QString &onName, const QString &offName, QAction *action,
                            const QColor &color = QColor(), const QString &family = QString()) const;
    void setActionIcon(const QString &name, QAction *action,
                       const QColor &color = QColor(), const QString &family = QString()) const;

    static const char *fontResource();
    static const char *codepointsResource();

private:
    QMaterialIcon();

    int m_fontId = -1;
    QStringList m_families;
    QHash<QString, ushort> m_codepoints;
    QVector<QColor> m_colors;
};
