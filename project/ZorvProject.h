#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

// One Zorv project: the JSON object of a .zcpro file and the operations on
// the project's items (scripts, the image, the board support package).
// Every change goes through the modified rule and every failure is
// reported through error().
class ZorvProject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString version READ version WRITE setVersion)
    Q_PROPERTY(QString creator READ creator WRITE setCreator)
    Q_PROPERTY(QString author READ author WRITE setAuthor)
    Q_PROPERTY(QString output READ output WRITE setOutput)
    Q_PROPERTY(QString bsp READ bsp WRITE setBsp)
    Q_PROPERTY(bool debug READ debug WRITE setDebug)
    Q_PROPERTY(bool modified READ isModified NOTIFY modified)

public:
    using Define = QPair<QString, QString>;

    // What a resolver answers for a listed file that load() finds missing:
    // the file found elsewhere (`file`), the entry left out of the project,
    // or the load given up. A resolver is an object with an invokable method
    // taking the entry path and its absolute path (two QStrings) and
    // returning this, declared as `ZorvProject::MissingFile`.
    struct MissingFile
    {
        enum Action { GiveUp, Locate, Drop };
        Action action = GiveUp;
        QString file;
    };

    // A board support package chosen for the project ("sys://" and a
    // built-in package's name, or a path), read once: the bytes compared
    // with the project's file of that name are the bytes takePackage()
    // writes, whatever happens to the chosen file meanwhile.
    struct PackageChoice
    {
        enum Outcome {
            Unreadable, // `problem` says why; nothing can be taken
            InPlace,    // a file of the project directory: only its name is stored
            Identical,  // the project directory holds the same bytes under that name
            Copy,       // no file of that name in the project directory yet
            Replace     // a different file of that name would be replaced
        };
        Outcome outcome = Unreadable;
        QString source;   // what was read: "sys://" and a name, or a file
        QString fileName; // what "bsp" becomes
        QString target;   // the file in the project directory
        QByteArray content;
        QString problem;
    };

    explicit ZorvProject(QObject *parent = nullptr);
    ~ZorvProject() override;

    static QString scriptFilter();
    static QString binaryFilter();
    static QString projectFilter();
    static QStringList systemBsps();
    // Where new projects go when nothing is set: the Documents folder, or
    // the home folder when there is none.
    static QString defaultDirectory();
    // The setting "Directory" when it names an existing folder, otherwise
    // defaultDirectory(): the folder the project dialogs start in.
    static QString projectsDirectory();
    static ZorvProject *create(const QString &mainScript, const QStringList &otherFiles, const QString &name,
                               const QString &author, const QString &bsp);

    bool load(const QString &path);
    bool save(const QString &path = QString(), QJsonDocument::JsonFormat format = QJsonDocument::Indented);
    QByteArray readItem(const QString &item, bool *ok = nullptr);
    bool writeItem(const QString &item, const QString &text);

    QString filePath() const { return m_filePath; }
    QString mainPath() const { return m_mainPath; }
    QString absolutePath(const QString &item) const;
    QString relativePath(const QString &file) const;
    QString mainFilePath() const;
    QStringList items() const;
    QStringList absoluteFiles() const;
    QPair<QString, QString> splitPath(const QString &file) const;
    static QString entryPath(const QJsonObject &entry);

    // True when `file` is one of the project's own files: a listed script,
    // the package or the project file (also by another path to it).
    bool isProjectFile(const QString &file) const;
    bool addFiles(const QString &file, bool main = false);
    bool removeFiles(const QString &file);
    int fileCount() const;
    QStringList packageFiles() const;
    QStringList miscNames() const;

    QList<Define> defines() const;
    QStringList defineList() const;
    void setDefines(const QList<Define> &list);
    void setDefines(const QStringList &list);
    void setDefine(const QString &text);
    void removeDefine(const QString &text);
    static Define splitDefine(const QString &text);

    bool hasFlag(QLatin1String flag) const;
    void setFlag(QLatin1String flag, bool on);
    QString schematic() const;
    void setSchematic(const QString &name);
    QJsonValue value(const QString &key) const { return m_document.value(key); }
    void setValue(const QString &key, const QJsonValue &value);
    // Asked by load() for each listed file that is missing, the main script
    // excepted (see MissingFile).
    void setResolver(QObject *object, const QString &method);

    QString name() const { return stringValue(QStringLiteral("name")); }
    QString version() const { return stringValue(QStringLiteral("version")); }
    QString creator() const { return stringValue(QStringLiteral("creator")); }
    QString author() const { return stringValue(QStringLiteral("author")); }
    QString output() const { return stringValue(QStringLiteral("output")); }
    QString bsp() const { return stringValue(QStringLiteral("bsp")); }
    bool debug() const { return hasFlag(QLatin1String("debug")); }
    bool isModified() const { return m_modified; }

    void setName(const QString &text) { setValue(QStringLiteral("name"), text); }
    void setVersion(const QString &text) { setValue(QStringLiteral("version"), text); }
    void setCreator(const QString &text) { setValue(QStringLiteral("creator"), text); }
    void setAuthor(const QString &text) { setValue(QStringLiteral("author"), text); }
    void setOutput(const QString &text) { setValue(QStringLiteral("output"), text); }
    // Takes a package without asking: a different file of the same name in
    // the project directory is kept and the choice refused (told).
    void setBsp(const QString &text);
    PackageChoice examinePackage(const QString &text) const;
    // Writes the choice's bytes into the project directory when needed and
    // stores "bsp". A failed write is told through error() and in `problem`.
    bool takePackage(const PackageChoice &choice, QString *problem = nullptr);
    void setDebug(bool on) { setFlag(QLatin1String("debug"), on); }

    // The project directory (absolute), empty while the project has no file.
    QString directory() const;
    // True when a project-relative (or absolute) path stays inside the
    // project directory once "." and ".." steps are resolved.
    bool isInsideProject(const QString &path) const;

signals:
    void error(QString descr);
    void modified(bool on);

private:
    QString stringValue(const QString &key) const { return m_document.value(key).toString(); }
    void markModified();
    void clearModified();
    QString checkEntry(const QJsonObject &entry, const QString &projectDirectory) const;
    MissingFile askResolver(const QString &item, const QString &absolute);
    static bool sameEntry(const QJsonObject &a, const QJsonObject &b);
    bool relocateMiscPaths(const QString &projectDirectory);
    static QString relocatedPath(const QString &absolute, const QString &projectDirectory);
    static bool isInside(const QString &path, const QString &projectDirectory);

    QJsonObject m_document;
    QObject *m_resolverObject = nullptr;
    QString m_resolverMethod;
    bool m_modified = false;
    QString m_filePath;
    QString m_mainPath;
};

Q_DECLARE_METATYPE(ZorvProject::MissingFile)
