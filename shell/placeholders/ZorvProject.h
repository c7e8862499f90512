// Placeholder: replaced when the real project model lands in the project library.
#ifndef ZORVPROJECT_H
#define ZORVPROJECT_H

#include <QByteArray>
#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <QStringList>

// Project model without content: it opens, reads and saves nothing, and reports this through
// return values alone, as no body here emits error or modified.
class ZorvProject : public QObject
{
    Q_OBJECT
public:
    explicit ZorvProject(QObject *parent = nullptr) : QObject(parent) {}

    bool load(const QString &) { return false; }
    static ZorvProject *create(const QString &, const QStringList &, const QString &, const QString &,
                               const QString &)
    {
        // Has no parent, so the caller must take ownership; the arguments are ignored.
        return new ZorvProject;
    }
    bool save(const QString & = QString(), QJsonDocument::JsonFormat = QJsonDocument::Indented)
    {
        return false;
    }
    QByteArray readItem(const QString &, bool *ok = nullptr)
    {
        // Callers may pass null for ok; when given, it tells a failed read from an item that is
        // really empty.
        if (ok)
            *ok = false;
        return QByteArray();
    }
    QString filePath() const { return QString(); }
    static QString projectFilter() { return QString(); }
    QStringList packageFiles() const { return QStringList(); }
    QStringList miscNames() const { return QStringList(); }
    int fileCount() const { return 0; }

signals:
    void error(QString descr);
    void modified(bool on);
};

#endif // ZORVPROJECT_H
