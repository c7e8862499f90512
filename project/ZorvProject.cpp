/*
 * Holds a project as the JSON object read from its file and answers questions about scripts,
 * defines, flags and the board package from that object, so keys it does not know survive a save.
 * Beside it are kept the project file's path, the main script's path and the modified flag. The
 * file path must be set before files or a package can be added, because entries are stored
 * relative to its folder. A change copies an array out, edits it, inserts it again and calls
 * markModified(). Problems are reported through the error signal.
 */
#include "ZorvProject.h"

#include "Preferences.h"
#include "RegularFile.h"
#include "ZorvProjectResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonParseError>
#include <QMetaObject>
#include <QSaveFile>
#include <QSettings>

namespace {

const QString kFiles = QStringLiteral("files");
const QString kMisc = QStringLiteral("misc");
const QString kDefines = QStringLiteral("defines");
// Used at two levels: the array inside a file entry can hold "main", while the one at the top of
// the document holds the project's own flags, read by hasFlag().
const QString kFlags = QStringLiteral("flags");
const QString kName = QStringLiteral("name");
const QString kPath = QStringLiteral("path");
const QString kBsp = QStringLiteral("bsp");
const QString kMain = QStringLiteral("main");
const QString kSystemPrefix = QStringLiteral("sys://");
const QString kSystemBspDirectory = QStringLiteral(":/data/bsp/");

// An entry without a flags array yields an empty array here and so counts as an ordinary file.
bool hasMainFlag(const QJsonObject &entry)
{
    return entry.value(kFlags).toArray().contains(kMain);
}

// A path that names another root, also in the forms of other platforms
// ("\\server\share", "C:..."), which a project file may carry.
bool isForeignAbsolute(const QString &path)
{
    // The last test catches drive letters on systems where Qt would take "C:/x" for a relative
    // path.
    return QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char('\\'))
           || (path.size() >= 2 && path.at(1) == QLatin1Char(':'));
}

// Writes a whole file through a temporary copy, so a failed write leaves the
// earlier content in place.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *errorText)
{
    QSaveFile file(path);
    // The steps run in this order and stop at the first failure. A short write counts as one, and
    // only commit() puts the new content in place of the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *errorText = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

ZorvProject::ZorvProject(QObject *parent)
    : QObject(parent)
{
    // The built-in packages must be readable before the first "sys://" choice.
    zorvProjectInitResources();
}

ZorvProject::~ZorvProject() = default;

QString ZorvProject::scriptFilter()
{
    // The extension is filled in by arg(), so a translation of the filter text cannot change it.
    return tr("Zorv Script (*.%1)").arg(QStringLiteral("zos"));
}

QString ZorvProject::binaryFilter()
{
    return tr("Zorv Binary (*.%1)").arg(QStringLiteral("zcs"));
}

QString ZorvProject::projectFilter()
{
    return tr("Zorv IDE Project (*.%1)").arg(QStringLiteral("zcpro"));
}

QString ZorvProject::defaultDirectory()
{
    return Preferences::defaultProjectDirectory();
}

QString ZorvProject::projectsDirectory()
{
    const QString stored = Preferences::ProjectDirectory.read(QSettings());
    // A stored folder that has since been deleted is passed over in favour of the default one.
    return !stored.isEmpty() && QFileInfo(stored).isDir() ? stored : defaultDirectory();
}

QStringList ZorvProject::systemBsps()
{
    // This method is static and may run before any project object exists, so it cannot rely on the
    // constructor having done this.
    zorvProjectInitResources();
    QStringList result;
    const QStringList names = QDir(kSystemBspDirectory)
                                  .entryList({QStringLiteral("*.zbsp")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names)
        result << kSystemPrefix + name;
    return result;
}

// Builds a new project beside its main script and returns it without a parent, so the caller owns
// it. The project file itself is not written until save(), but setBsp() may already copy a package
// into the folder.
ZorvProject *ZorvProject::create(const QString &mainScript, const QStringList &otherFiles, const QString &name,
                                 const QString &author, const QString &bsp)
{
    auto *project = new ZorvProject;
    const QFileInfo script(mainScript);
    project->setName(name.isEmpty() ? script.completeBaseName() : name);
    project->setOutput(project->name() + QStringLiteral(".zcs"));
    // Must come before setBsp() and addFiles(), which refuse to work without a project location.
    // For "/p/demo/app.v2.zos" the path becomes "/p/demo/app.v2.zcpro", as completeBaseName()
    // drops only the last suffix.
    project->m_filePath =
        script.absolutePath() + QDir::separator() + script.completeBaseName() + QStringLiteral(".zcpro");
    project->setCreator(QStringLiteral("ZorvIDE"));
    project->setVersion(QStringLiteral("0.1.0"));
    project->setAuthor(author);
    project->setBsp(bsp);
    project->addFiles(mainScript, true);
    for (const QString &file : otherFiles)
        project->addFiles(file, false);
    project->m_modified = true;
    return project;
}

// Reads a project in stages: the JSON text, then each file entry, then the package and attached
// documents. It returns true only if all of them pass. Missing files other than the main script
// may be mended through the resolver on the way.
bool ZorvProject::load(const QString &path)
{
    QByteArray bytes;
    QString errorText;
    if (!RegularFile::read(path, &bytes, &errorText)) {
        emit error(tr("Cannot read %1: %2").arg(path, errorText));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        emit error(tr("Project file is corrupted: %1").arg(parseError.errorString()));
        return false;
    }
    if (!document.isObject()) {
        emit error(tr("Project file is invalid"));
        return false;
    }
    m_document = document.object();
    m_mainPath.clear();
    // Cleared before the entries are walked, so that a repair made further down leaves the project
    // marked as modified and its new entries can be saved.
    clearModified();

    // The folder is passed along as a value, because m_filePath is not set to this project until
    // everything has been checked.
    const QString projectDirectory = QFileInfo(path).absolutePath();
    // This is a copy: each repair below has to be inserted into m_document again to take effect.
    QJsonArray files = m_document.value(kFiles).toArray();
    bool mainFound = false;
    for (int i = 0; i < files.size(); ++i) {
        if (!files.at(i).isObject()) {
            emit error(tr("Project file is corrupted: file entry is not an object"));
            return false;
        }
        QJsonObject entry = files.at(i).toObject();
        QString item = entryPath(entry);
        const QString problem = checkEntry(entry, projectDirectory);
        if (!problem.isEmpty()) {
            emit error(problem);
            return false;
        }
        const QString itemPath = QDir(projectDirectory).filePath(item);
        if (!QFileInfo(itemPath).isFile()) {
            QString notRegular;
            // Tells something that exists but is not a regular file, such as a folder, from a name
            // that is not there. The message goes out even if the resolver mends the entry
            // afterwards.
            if (QFileInfo::exists(itemPath) && !RegularFile::isReadable(itemPath, &notRegular))
                emit error(tr("Cannot read %1: %2").arg(itemPath, notRegular));
            else
                emit error(tr("File %1 does not exist").arg(item));
            // Without its main script the project cannot be built: no
            // question can mend that.
            if (hasMainFlag(entry))
                return false;
            const MissingFile answer = askResolver(item, itemPath);
            if (answer.action == MissingFile::Drop) {
                // The index steps back because the next entry moves into the gap. Dropping entry 2
                // sets i to 1, and the loop's increment brings it to 2 again, where the former
                // entry 3 now stands.
                files.removeAt(i--);
                m_document.insert(kFiles, files);
                markModified();
                continue;
            }
            // A default answer ends here as well, so without a resolver a missing file stops the
            // load.
            if (answer.action != MissingFile::Locate || answer.file.isEmpty())
                return false;
            QString unreadable;
            if (!RegularFile::isReadable(answer.file, &unreadable)) {
                emit error(tr("Cannot read %1: %2").arg(answer.file, unreadable));
                return false;
            }
            const QFileInfo replacement(answer.file);
            // With the project in "/p/demo", a file "/p/lib/a.zos" is stored as path "../lib" and
            // name "a.zos". A file in the project folder itself gives "." here, which becomes
            // empty to match what splitPath() stores.
            QString directoryPart = QDir(projectDirectory).relativeFilePath(replacement.absolutePath());
            if (directoryPart == QLatin1String("."))
                directoryPart.clear();
            entry.insert(kPath, directoryPart);
            entry.insert(kName, replacement.fileName());
            // Two entries of one file could never be told apart again.
            for (int other = 0; other < files.size(); ++other) {
                // The entry's own index is left out, as the old entry may equal the new one if the
                // file has reappeared in its place meanwhile.
                if (other != i && sameEntry(files.at(other).toObject(), entry)) {
                    emit error(tr("Cannot add file %1 - already exists").arg(answer.file));
                    return false;
                }
            }
            files.replace(i, entry);
            m_document.insert(kFiles, files);
            markModified();
            item = entryPath(entry);
        }
        if (hasMainFlag(entry)) {
            if (mainFound) {
                emit error(tr("Project file is corrupted: more than one \"main\" file entry"));
                return false;
            }
            // Kept as written in the entry, relative to the project folder; mainFilePath() makes
            // it absolute.
            m_mainPath = item;
            mainFound = true;
        }
    }
    if (!mainFound) {
        emit error(tr("Invalid project - \"main\" file is missing"));
        return false;
    }
    // The package and the attached documents are opened and written as
    // project items too: they must not lead out of the project either.
    if (!relocateMiscPaths(projectDirectory))
        return false;
    // From here on directory() and the paths derived from it refer to the loaded project.
    m_filePath = path;
    return true;
}

// For "C:\old\demo\sub\board.zbsp" the tails are tried from all five parts downwards, and if the
// project holds "sub/board.zbsp" the search ends at two parts. If no tail names a file, the bare
// "board.zbsp" is returned for the caller to judge; a path without parts gives an empty string.
QString ZorvProject::relocatedPath(const QString &absolute, const QString &projectDirectory)
{
    // The longest tail of the old path that names a file in the project
    // directory: "sub/board.zbsp" before "board.zbsp", so a package kept in
    // a sub-folder is not confused with another of the same name.
    QString path = absolute;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int count = parts.size(); count > 0; --count) {
        const QString tail = parts.mid(parts.size() - count).join(QLatin1Char('/'));
        if (QFileInfo(QDir(projectDirectory).filePath(tail)).isFile() && isInside(tail, projectDirectory))
            return tail;
    }
    return parts.isEmpty() ? QString() : parts.last();
}

// Returns false, after reporting the path, if one cannot be brought inside the project; load()
// then fails.
bool ZorvProject::relocateMiscPaths(const QString &projectDirectory)
{
    // Earlier versions stored a package chosen inside the project by its
    // absolute path, which leads out of the project once its folder is moved,
    // renamed or copied to another machine. Such a path is taken as the file
    // of the same name in the project directory (its longest tail that exists
    // there) and stored relative from now on. Only a path that named another
    // folder marks the project modified; one that is merely written out in
    // full is shortened without a question about saving.
    bool moved = false;
    // Returns whether the path is acceptable and puts the form to store in `result`. Relative
    // paths are only checked, absolute ones inside the project are shortened, and others are
    // looked up by their tail.
    const auto relocate = [&](const QString &stored, QString *result) {
        *result = stored;
        if (!isForeignAbsolute(stored))
            return isInside(stored, projectDirectory);
        const QString cleaned = QDir::cleanPath(stored);
        if (QDir::isAbsolutePath(cleaned) && isInside(cleaned, projectDirectory)) {
            *result = QDir(projectDirectory).relativeFilePath(cleaned);
            return true;
        }
        // A name Qt would not read as a file of this folder (":name" is a
        // resource) is not taken either.
        *result = relocatedPath(stored, projectDirectory);
        if (result->isEmpty() || !isInside(*result, projectDirectory))
            return false;
        moved = true;
        // Only a notice: the path is accepted although its file is absent, so the project still
        // opens.
        if (!QFileInfo(QDir(projectDirectory).filePath(*result)).isFile())
            emit error(tr("Project file refers to %1, which is not in the project directory; expected it as %2")
                           .arg(stored, QDir::toNativeSeparators(QDir(projectDirectory).filePath(*result))));
        return true;
    };

    // Separate from `moved`: this one decides whether the array is written back, the other whether
    // the project counts as modified.
    bool changed = false;
    QJsonArray misc = m_document.value(kMisc).toArray();
    for (int i = 0; i < misc.size(); ++i) {
        QJsonObject entry = misc.at(i).toObject();
        const QString stored = entry.value(kName).toString();
        QString relocated;
        if (!relocate(stored, &relocated)) {
            emit error(tr("Project file refers to %1 outside the project directory").arg(stored));
            return false;
        }
        if (relocated != stored) {
            entry.insert(kName, relocated);
            misc.replace(i, entry);
            changed = true;
        }
    }
    if (changed)
        m_document.insert(kMisc, misc);
    // The package has its own key at the top of the document, outside the misc array, so it needs
    // its own pass through the same rules.
    const QString storedBsp = bsp();
    if (!storedBsp.isEmpty()) {
        QString relocated;
        if (!relocate(storedBsp, &relocated)) {
            emit error(tr("Project file refers to %1 outside the project directory").arg(storedBsp));
            return false;
        }
        if (relocated != storedBsp)
            m_document.insert(kBsp, relocated);
    }
    if (moved)
        markModified();
    return true;
}

// Without a path the project goes back to its own file. With one, that file becomes the project's
// location, but only once the write has succeeded.
bool ZorvProject::save(const QString &path, QJsonDocument::JsonFormat format)
{
    const QString target = path.isEmpty() ? m_filePath : path;
    QString errorText;
    if (target.isEmpty()) {
        QFile none(target);
        // This open is bound to fail and serves only to obtain Qt's own error text for an empty
        // file name.
        none.open(QIODevice::WriteOnly);
        errorText = none.errorString();
        emit error(tr("Cannot write to %1: %2").arg(target, errorText));
        return false;
    }
    if (!writeWholeFile(target, QJsonDocument(m_document).toJson(format), &errorText)) {
        emit error(tr("Cannot write to %1: %2").arg(target, errorText));
        return false;
    }
    if (!path.isEmpty())
        m_filePath = path;
    // Reached only after a complete write, so a failed save leaves the project marked as modified.
    clearModified();
    return true;
}

// An empty file and a failure both return no bytes; `ok`, which may be null, tells them apart.
QByteArray ZorvProject::readItem(const QString &item, bool *ok)
{
    QByteArray bytes;
    QString errorText;
    if (!RegularFile::read(absolutePath(item), &bytes, &errorText)) {
        emit error(tr("Cannot read item %1: %2").arg(item, errorText));
        if (ok)
            *ok = false;
        return QByteArray();
    }
    if (ok)
        *ok = true;
    return bytes;
}

bool ZorvProject::writeItem(const QString &item, const QString &text)
{
    const QString path = absolutePath(item);
    QString errorText;
    // An empty item gives an empty path and is refused here. The text is stored as UTF-8.
    if (path.isEmpty() || !writeWholeFile(path, text.toUtf8(), &errorText)) {
        emit error(tr("Cannot write to %1: %2").arg(path, errorText));
        return false;
    }
    return true;
}

QString ZorvProject::directory() const
{
    return m_filePath.isEmpty() ? QString() : QFileInfo(m_filePath).absolutePath();
}

// With the project in "/p/demo", "../lib/a.zos" becomes "/p/lib/a.zos". An empty item stays empty,
// as it would otherwise turn into the project folder itself.
QString ZorvProject::absolutePath(const QString &item) const
{
    if (item.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(item))
        return item;
    return QDir::cleanPath(QDir(directory()).absoluteFilePath(item));
}

// A relative argument is taken as already relative to the project and is only tidied:
// "sub/../a.zos" becomes "a.zos".
QString ZorvProject::relativePath(const QString &file) const
{
    if (QDir::isAbsolutePath(file))
        return QDir(directory()).relativeFilePath(file);
    return QDir::cleanPath(file);
}

QString ZorvProject::mainFilePath() const
{
    if (m_filePath.isEmpty() || m_mainPath.isEmpty())
        return QString();
    return absolutePath(m_mainPath);
}

// Lists the main script first, the other files in stored order and the package last, whatever
// place the main script has in the array.
QStringList ZorvProject::items() const
{
    QStringList result;
    const QJsonArray files = m_document.value(kFiles).toArray();
    int mainIndex = -1;
    for (int i = 0; i < files.size(); ++i) {
        if (hasMainFlag(files.at(i).toObject())) {
            mainIndex = i;
            result << entryPath(files.at(i).toObject());
            break;
        }
    }
    for (int i = 0; i < files.size(); ++i) {
        // Entries are skipped by index, not by path, so only the one already listed is left out.
        if (i != mainIndex)
            result << entryPath(files.at(i).toObject());
    }
    if (!bsp().isEmpty())
        result << relativePath(bsp());
    return result;
}

// Returns folders, not files: the project folder first, then the folder of each entry that has a
// path. Two entries in one folder give that folder twice.
QStringList ZorvProject::absoluteFiles() const
{
    QStringList result{directory()};
    for (const QJsonValue &value : m_document.value(kFiles).toArray()) {
        const QString path = value.toObject().value(kPath).toString();
        if (path.isEmpty())
            continue;
        result << (QDir::isAbsolutePath(path) ? path : QDir::cleanPath(QDir(directory()).absoluteFilePath(path)));
    }
    return result;
}

// Makes the path and name pair under which a file is stored. "/p/demo/sub/a.zos" in project folder
// "/p/demo" becomes "sub/a.zos", loses the name and then the slash, and gives ("sub", "a.zos"). A
// file beside the project file gets an empty path.
QPair<QString, QString> ZorvProject::splitPath(const QString &file) const
{
    const QString name = QFileInfo(file).fileName();
    QString directoryPart = relativePath(file);
    if (directoryPart.endsWith(name))
        directoryPart.chop(name.size());
    if (directoryPart.endsWith(QLatin1Char('/')) || directoryPart.endsWith(QLatin1Char('\\')))
        directoryPart.chop(1);
    return qMakePair(directoryPart, name);
}

QString ZorvProject::entryPath(const QJsonObject &entry)
{
    const QString path = entry.value(kPath).toString();
    const QString name = entry.value(kName).toString();
    return path.isEmpty() ? name : path + QDir::separator() + name;
}

// Compares in two ways: by cleaned absolute path, which also works for files that do not exist,
// and by canonical path, which recognises a file reached through a symbolic link. The project file
// itself counts as one of its own.
bool ZorvProject::isProjectFile(const QString &file) const
{
    const QFileInfo wanted(absolutePath(file));
    const QString canonical = wanted.canonicalFilePath();
    QStringList own;
    for (const QString &item : items())
        own << absolutePath(item);
    if (!m_filePath.isEmpty())
        own << QFileInfo(m_filePath).absoluteFilePath();
    for (const QString &path : own) {
        const QFileInfo listed(path);
        if (QDir::cleanPath(listed.absoluteFilePath()) == QDir::cleanPath(wanted.absoluteFilePath()))
            return true;
        // canonicalFilePath() is empty for a missing file; without the first test any two missing
        // files would be taken for the same one.
        if (!canonical.isEmpty() && listed.canonicalFilePath() == canonical)
            return true;
    }
    return false;
}

bool ZorvProject::addFiles(const QString &file, bool main)
{
    if (m_filePath.isEmpty()) {
        emit error(tr("Cannot add files - project location is not specified"));
        return false;
    }
    const QPair<QString, QString> parts = splitPath(file);
    QJsonArray files = m_document.value(kFiles).toArray();
    for (const QJsonValue &value : files) {
        const QJsonObject entry = value.toObject();
        // The pair is compared as stored, so both parts must match exactly; the same name in
        // another folder is a different file.
        if (entry.value(kPath) == QJsonValue(parts.first) && entry.value(kName) == QJsonValue(parts.second)) {
            emit error(tr("Cannot add file %1 - already exists").arg(file));
            return false;
        }
    }
    QJsonObject entry{{kName, parts.second}, {kPath, parts.first}, {kFlags, QJsonArray()}};
    // Only the first main script gets the flag. If one is already known, the file is added as an
    // ordinary entry, which keeps to the single "main" that load() insists on.
    if (main && m_mainPath.isEmpty()) {
        entry.insert(kFlags, QJsonArray{kMain});
        m_mainPath = entryPath(entry);
    }
    files.append(entry);
    m_document.insert(kFiles, files);
    markModified();
    return true;
}

bool ZorvProject::removeFiles(const QString &file)
{
    if (m_filePath.isEmpty()) {
        emit error(tr("Cannot remove files - project location is not specified"));
        return false;
    }
    // Split by the same rule as in addFiles(), so a file is found under the pair it was stored
    // with, whether it is given by an absolute or a relative path.
    const QPair<QString, QString> parts = splitPath(file);
    QJsonArray files = m_document.value(kFiles).toArray();
    for (int i = 0; i < files.size(); ++i) {
        const QJsonObject entry = files.at(i).toObject();
        if (entry.value(kPath) == QJsonValue(parts.first) && entry.value(kName) == QJsonValue(parts.second)) {
            // A project without its main script can never be opened again.
            if (hasMainFlag(entry)) {
                emit error(tr("Cannot remove file %1 - it is the main script of the project").arg(file));
                return false;
            }
            files.removeAt(i);
            break;
        }
    }
    m_document.insert(kFiles, files);
    markModified();
    return true;
}

int ZorvProject::fileCount() const
{
    return m_document.value(kFiles).toArray().size();
}

// Gives the bare names of the files that are not stored with an absolute path or one starting with
// "..".
QStringList ZorvProject::packageFiles() const
{
    QStringList result;
    for (const QJsonValue &value : m_document.value(kFiles).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value(kPath).toString();
        if (path.isEmpty() || (!isForeignAbsolute(path) && !path.startsWith(QLatin1String(".."))))
            result << entry.value(kName).toString();
    }
    return result;
}

// Names are returned as stored, relative to the project, with the package last if there is one.
QStringList ZorvProject::miscNames() const
{
    QStringList result;
    for (const QJsonValue &value : m_document.value(kMisc).toArray())
        result << value.toObject().value(kName).toString();
    if (!bsp().isEmpty())
        result << bsp();
    return result;
}

QList<ZorvProject::Define> ZorvProject::defines() const
{
    QList<Define> result;
    for (const QString &text : defineList())
        result << splitDefine(text);
    return result;
}

QStringList ZorvProject::defineList() const
{
    QStringList result;
    for (const QJsonValue &value : m_document.value(kDefines).toArray()) {
        // toString() gives an empty string for a value that is not a string, so such entries are
        // dropped along with empty ones.
        const QString text = value.toString();
        if (!text.isEmpty())
            result << text;
    }
    return result;
}

// Each define is written with its value. A bare "DEBUG" that came through defines() is therefore
// stored as "DEBUG=1" from then on. Both parts go into one arg() call, so a "%2" within a name is
// not replaced.
void ZorvProject::setDefines(const QList<Define> &list)
{
    QJsonArray array;
    for (const Define &define : list)
        array.append(QStringLiteral("%1=%2").arg(define.first, define.second));
    m_document.insert(kDefines, array);
    markModified();
}

void ZorvProject::setDefines(const QStringList &list)
{
    QJsonArray array;
    for (const QString &text : list) {
        if (!text.isEmpty())
            array.append(text);
    }
    m_document.insert(kDefines, array);
    markModified();
}

// Changes the value of a define with the same name or adds a new one at the end. Setting the value
// it already has returns early and does not mark the project as modified.
void ZorvProject::setDefine(const QString &text)
{
    const Define define = splitDefine(text);
    QList<Define> list = defines();
    for (Define &existing : list) {
        if (existing.first == define.first) {
            if (existing.second == define.second)
                return;
            existing.second = define.second;
            setDefines(list);
            return;
        }
    }
    list << define;
    setDefines(list);
}

// Only the name counts: "LEVEL=3" removes LEVEL whatever its stored value is. A name that is not
// found changes nothing.
void ZorvProject::removeDefine(const QString &text)
{
    const int equals = text.indexOf(QLatin1Char('='));
    const QString name = equals > 0 ? text.left(equals).trimmed() : text;
    QList<Define> list = defines();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).first == name) {
            list.removeAt(i);
            setDefines(list);
            return;
        }
    }
}

// "LEVEL = 3" gives ("LEVEL", "3"), "A=B=C" splits at the first sign into ("A", "B=C"), and
// "DEBUG" gets the value "1". Text starting with "=" has no name before the sign and is kept whole
// as the name.
ZorvProject::Define ZorvProject::splitDefine(const QString &text)
{
    const int equals = text.indexOf(QLatin1Char('='));
    if (equals > 0)
        return qMakePair(text.left(equals).trimmed(), text.mid(equals + 1).trimmed());
    return qMakePair(text, QStringLiteral("1"));
}

bool ZorvProject::hasFlag(QLatin1String flag) const
{
    return m_document.value(kFlags).toArray().contains(QString(flag));
}

// Switching a flag to the state it already has returns early, so the project is not marked as
// modified without a change.
void ZorvProject::setFlag(QLatin1String flag, bool on)
{
    QJsonArray flags = m_document.value(kFlags).toArray();
    const QString text(flag);
    if (on) {
        if (flags.contains(text))
            return;
        flags.append(text);
    } else {
        int index = -1;
        for (int i = 0; i < flags.size() && index < 0; ++i) {
            if (flags.at(i).toString() == text)
                index = i;
        }
        if (index < 0)
            return;
        flags.removeAt(index);
    }
    m_document.insert(kFlags, flags);
    markModified();
}

QString ZorvProject::schematic() const
{
    for (const QJsonValue &value : m_document.value(kMisc).toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("type")).toString() == QLatin1String("schematic"))
            return entry.value(kName).toString();
    }
    return QString();
}

// A project keeps one schematic: the first entry of that type is taken out and the new one
// appended, while other attached documents stay as they are.
void ZorvProject::setSchematic(const QString &name)
{
    QJsonArray misc = m_document.value(kMisc).toArray();
    for (int i = 0; i < misc.size(); ++i) {
        if (misc.at(i).toObject().value(QStringLiteral("type")).toString() == QLatin1String("schematic")) {
            misc.removeAt(i);
            break;
        }
    }
    misc.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("schematic")}, {kName, name}});
    m_document.insert(kMisc, misc);
    markModified();
}

void ZorvProject::setValue(const QString &key, const QJsonValue &value)
{
    m_document.insert(key, value);
    markModified();
}

void ZorvProject::setResolver(QObject *object, const QString &method)
{
    m_resolverObject = object;
    m_resolverMethod = method;
}

// Without a resolver, or if the call by name fails, a default answer is returned, the same that
// ZorvMissingFileQuestion gives for Cancel.
ZorvProject::MissingFile ZorvProject::askResolver(const QString &item, const QString &absolute)
{
    MissingFile answer;
    if (!m_resolverObject || m_resolverMethod.isEmpty())
        return answer;
    // The direct connection runs the method before invokeMethod() returns, which the return value
    // needs. The type names in the macros must match the declared signature of the method.
    if (!QMetaObject::invokeMethod(m_resolverObject, m_resolverMethod.toUtf8().constData(), Qt::DirectConnection,
                                   Q_RETURN_ARG(ZorvProject::MissingFile, answer), Q_ARG(QString, item),
                                   Q_ARG(QString, absolute)))
        return MissingFile();
    return answer;
}

bool ZorvProject::sameEntry(const QJsonObject &a, const QJsonObject &b)
{
    return a.value(kPath) == b.value(kPath) && a.value(kName) == b.value(kName);
}

// Takes a package without asking, so it goes no further if that would overwrite a different file.
// A caller that has the user's consent can pass the same choice to takePackage() itself.
void ZorvProject::setBsp(const QString &text)
{
    if (text.isEmpty())
        return;
    const PackageChoice choice = examinePackage(text);
    switch (choice.outcome) {
    case PackageChoice::Unreadable:
        return;
    case PackageChoice::Replace:
        // The project's own copy may hold the user's work: keep it.
        emit error(
            tr("Cannot replace %1 - the project directory holds a different file of that name").arg(choice.target));
        return;
    default:
        takePackage(choice);
    }
}

// Finds out what taking a package would mean, without writing or emitting anything. The early
// returns on failure leave the outcome as the choice began and put the reason in `problem`;
// takePackage() carries out the result.
ZorvProject::PackageChoice ZorvProject::examinePackage(const QString &text) const
{
    PackageChoice choice;
    const QString projectDirectory = directory();
    if (text.isEmpty() || projectDirectory.isEmpty()) {
        choice.problem = tr("Cannot add files - project location is not specified");
        return choice;
    }
    if (text.startsWith(kSystemPrefix)) {
        QFile resource(kSystemBspDirectory + text.mid(kSystemPrefix.size()));
        if (!resource.open(QIODevice::ReadOnly)) {
            choice.problem = tr("Cannot read %1: %2").arg(text, resource.errorString());
            return choice;
        }
        choice.content = resource.readAll();
        choice.source = text;
        choice.fileName = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    } else {
        // A relative path names a file of the project, as the stored value does.
        const QFileInfo chosen(QDir::isRelativePath(text) ? QDir(projectDirectory).filePath(text) : text);
        choice.source = chosen.absoluteFilePath();
        choice.fileName = chosen.fileName();
        choice.target = chosen.filePath();
        // Only a package directly in the project folder is used in place. One in "sub" goes on and
        // is compared with, or copied to, the top of the folder.
        if (chosen.absolutePath() == projectDirectory) {
            // Stored by its name, so the project still finds it once its
            // folder has been moved or copied.
            choice.outcome = PackageChoice::InPlace;
            return choice;
        }
        // Only a regular file is read: reading a FIFO or a device would not end.
        QString errorText;
        if (!RegularFile::read(chosen.filePath(), &choice.content, &errorText)) {
            choice.problem = tr("Cannot read %1: %2").arg(chosen.filePath(), errorText);
            return choice;
        }
    }
    choice.target = projectDirectory + QDir::separator() + choice.fileName;
    // exists() follows links and is false for a link whose target is gone. The second test keeps
    // such a link from being taken for a free name.
    if (!QFileInfo::exists(choice.target) && !QFileInfo(choice.target).isSymLink()) {
        choice.outcome = PackageChoice::Copy;
        return choice;
    }
    QByteArray existing;
    QString errorText;
    // A target that cannot be read counts as different, so it is never replaced without a decision
    // by the caller.
    const bool same = RegularFile::read(choice.target, &existing, &errorText) && existing == choice.content;
    choice.outcome = same ? PackageChoice::Identical : PackageChoice::Replace;
    return choice;
}

// Carries out a choice made by examinePackage(). For Replace it overwrites the existing file, so
// the question to the user belongs before this call.
bool ZorvProject::takePackage(const PackageChoice &choice, QString *problem)
{
    QString errorText = choice.problem;
    switch (choice.outcome) {
    case PackageChoice::Unreadable:
        break;
    case PackageChoice::Copy:
    case PackageChoice::Replace:
        // The file is written before its name is stored: if the write fails, the project keeps the
        // package it had.
        if (!writeWholeFile(choice.target, choice.content, &errorText)) {
            errorText = tr("Cannot write to %1: %2").arg(choice.target, errorText);
            break;
        }
        Q_FALLTHROUGH();
    case PackageChoice::InPlace:
    case PackageChoice::Identical:
        m_document.insert(kBsp, choice.fileName);
        markModified();
        return true;
    }
    emit error(errorText);
    if (problem)
        *problem = errorText;
    return false;
}

bool ZorvProject::isInsideProject(const QString &path) const
{
    return !directory().isEmpty() && isInside(path, directory());
}

// Works on cleaned path text and does not ask whether the file exists. In "/p/demo", "../x"
// resolves to "/p/x" and is outside, and the added slash keeps "/p/demo2/x" from passing as
// inside. A root of "/" already ends in one.
bool ZorvProject::isInside(const QString &path, const QString &projectDirectory)
{
    const QString root = QDir::cleanPath(projectDirectory);
    const QString resolved = QDir::cleanPath(QDir(root).absoluteFilePath(path));
    return resolved == root || resolved.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
}

// An empty result means the entry is accepted; load() emits anything else and stops. Path "../lib"
// with name "a.zos" passes, while the name "../a.zos" is rejected.
QString ZorvProject::checkEntry(const QJsonObject &entry, const QString &projectDirectory) const
{
    const QString name = entry.value(kName).toString();
    const QString path = entry.value(kPath).toString();
    const bool plainName = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                           && name != QLatin1String(".") && name != QLatin1String("..");
    // A file may live beside the project ("path" with ".." steps) or on
    // another root (an absolute "path"): the format allows both. Its name,
    // however, is a bare file name and never leads anywhere else.
    Q_UNUSED(path)
    Q_UNUSED(projectDirectory)
    if (!plainName)
        return tr("Project file refers to %1 outside the project directory").arg(entryPath(entry));
    return QString();
}

// The signal goes out only when the state changes, so a series of edits emits it once. The flag is
// set first, so a connected slot already finds the new state.
void ZorvProject::markModified()
{
    const bool wasModified = m_modified;
    m_modified = true;
    if (!wasModified)
        emit modified(true);
}

void ZorvProject::clearModified()
{
    if (m_modified) {
        m_modified = false;
        emit modified(false);
    }
}
