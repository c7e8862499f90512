/*
 * Packs a project into a zip archive and unpacks such an archive into a folder. For an export,
 * collect picks the files that lie in the project folder and write stores them behind a small JSON
 * manifest. For an import, readManifest tells whether the archive is a package and what its
 * project file is called, and extract walks the entries twice: once to check them against names,
 * limits and the target, once to unpack them into a staging folder that is then moved into the
 * target. Failures are reported as text through the callbacks or errorText, together with a false
 * result.
 */
#include "ProjectPackage.h"

#include "ZorvProject.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <zlib.h>

#include <filesystem>
#include <system_error>

namespace {

const QString kManifest = QStringLiteral(".manifest");
// Import reads entries in pieces of this size, so the size limits are tested between pieces and
// not after a whole entry is in memory.
constexpr qint64 kChunk = 64 * 1024;

// The mask drops the permission bits and leaves the file type: mode 0120777 gives 0120000 and is a
// link, while 0100644 gives 0100000 and is a regular file.
bool isSymlinkEntry(const QuaZipFileInfo64 &info)
{
    // Unix mode bits live in the high half of the external attributes.
    return ((info.externalAttr >> 16) & 0170000) == 0120000;
}

// True when `path` is, or lies inside, `root` after resolving any link that
// already exists on the way (the file itself may not exist yet).
bool staysInside(const QString &root, const QString &relative)
{
    // The canonical path is empty when the root does not exist, which counts as not inside.
    // Callers therefore ask only about a target that is already there.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return false;
    QString walk = canonicalRoot;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // A ".." part is not caught by this walk, so the name must have passed isSafeEntryName
        // before.
        walk += QLatin1Char('/') + part;
        const QFileInfo step(walk);
        // A link is refused wherever it points, even back into the root. This test comes before
        // exists(), which follows links and is false for a dangling one.
        if (step.isSymLink())
            return false;
        // Below a missing part nothing can exist yet, so no further link can be in the way.
        if (!step.exists())
            break;
    }
    return true;
}

} // namespace

bool ProjectPackage::isPlainName(const QString &name)
{
    // Backslash and colon are refused on every platform, not just where they separate folders or
    // mark a drive. readManifest relies on this for the project file name, and an empty name fails
    // too.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

bool ProjectPackage::isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    QString path = name;
    // One trailing slash marks a folder entry and is dropped before the split. "src/lib/" passes
    // as "src" and "lib", while "src//" still leaves an empty part and is refused.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// ---- Export ----

ProjectPackage::Contents ProjectPackage::collect(const ZorvProject &project, const QString &name)
{
    Contents contents;
    const QFileInfo projectFile(project.filePath());
    contents.directory = projectFile.absolutePath();
    contents.projectFileName = projectFile.fileName();
    contents.name = name;
    const QString canonicalDirectory = QFileInfo(contents.directory).canonicalFilePath();

    // Sorts one project entry into files or skipped. The path is cleaned first, so "src/../a.c" is
    // judged and stored as "a.c", while "../a.c" keeps its ".." and is skipped.
    auto consider = [&](const QString &item) {
        const QString relative = QDir::fromNativeSeparators(QDir::cleanPath(item));
        const QString absolute = QDir(contents.directory).absoluteFilePath(relative);
        const QFileInfo file(absolute);
        // Only files that really lie in the project folder, links resolved. A
        // missing file stays listed, so the export reports it as unreadable.
        bool inside = isSafeEntryName(relative) && project.isInsideProject(relative);
        if (inside && file.exists()) {
            // The slash added to the folder matters: without it, /p/demo2/a.c would count as lying
            // in /p/demo. A folder listed as an entry fails the isFile test and is skipped.
            const QString canonical = file.canonicalFilePath();
            inside = !canonicalDirectory.isEmpty() && canonical.startsWith(canonicalDirectory + QLatin1Char('/')) &&
                     QFileInfo(canonical).isFile();
        }
        if (inside)
            contents.files << relative;
        else
            ++contents.skipped;
    };
    for (const QString &section : {QStringLiteral("files"), QStringLiteral("misc")}) {
        for (const QJsonValue &value : project.value(section).toArray())
            consider(ZorvProject::entryPath(value.toObject()));
    }
    // The BSP is kept apart from the two lists, so it is made relative to the project and goes
    // through the same checks.
    if (!project.bsp().isEmpty())
        consider(project.relativePath(project.bsp()));
    return contents;
}

bool ProjectPackage::write(const QString &zipPath, const Contents &contents, const Log &info, const Log &error)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdCreate)) {
        error(tr("Export failed - cannot write to %1").arg(zipPath));
        return false;
    }
    // Stores one complete entry. The error is read after close(), because closing finishes the
    // compressed data and can itself fail. The entry must be closed before the next one is opened
    // on the same archive.
    auto writeEntry = [&](const QString &entryName, const QByteArray &bytes) {
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName), nullptr, 0, Z_DEFLATED,
                        Z_DEFAULT_COMPRESSION))
            return false;
        const bool written = entry.write(bytes) == bytes.size();
        entry.close();
        return written && entry.getZipError() == ZIP_OK;
    };

    QJsonObject manifest;
    manifest.insert(QStringLiteral("name"), contents.name);
    manifest.insert(QStringLiteral("project"), contents.projectFileName);
    if (!writeEntry(kManifest, QJsonDocument(manifest).toJson(QJsonDocument::Compact))) {
        error(tr("Export failed - cannot write to archive"));
        return false;
    }

    QStringList names = contents.files;
    // The project file is not part of contents.files, so it is added here and takes the same path
    // as the others.
    names << contents.projectFileName;
    QSet<QString> folders;
    for (const QString &name : names) {
        // Folder entries first, so the folders exist on import.
        const QStringList parts = name.split(QLatin1Char('/'));
        QString folder;
        // Stops before the last part, which is the file itself. For "src/lib/a.c" this writes
        // "src/" and "src/lib/"; a later "src/b.c" finds "src/" in the set and adds no second
        // folder entry, and a plain "a.c" adds none.
        for (int i = 0; i + 1 < parts.size(); ++i) {
            folder += parts.at(i) + QLatin1Char('/');
            if (folders.contains(folder))
                continue;
            folders.insert(folder);
            if (!writeEntry(folder, QByteArray())) {
                error(tr("Export failed - cannot write to archive"));
                return false;
            }
        }
        QFile source(QDir(contents.directory).absoluteFilePath(name));
        if (!source.open(QIODevice::ReadOnly)) {
            error(tr("Export failed - cannot read source file %1").arg(name));
            return false;
        }
        if (!writeEntry(name, source.readAll())) {
            error(tr("Export failed - cannot write to archive"));
            return false;
        }
        info(tr("Exported %1").arg(name));
    }
    // Closing writes the archive's central directory, without which it cannot be read, so success
    // is known only after this call.
    zip.close();
    if (zip.getZipError() != ZIP_OK) {
        error(tr("Export failed - cannot write to %1").arg(zipPath));
        return false;
    }
    return true;
}

// ---- Import ----

bool ProjectPackage::readManifest(const QString &zipPath, Manifest *manifest, QString *errorText,
                                  const Limits &limits)
{
    const QString notPackage = tr("%1 is not a Zorv package").arg(zipPath);
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(kManifest, QuaZip::csInsensitive)) {
        *errorText = notPackage;
        return false;
    }
    QuaZipFileInfo64 info;
    QuaZipFile entry(&zip);
    // The stated size is tested before the entry is opened, which turns away an oversized
    // description without unpacking it.
    if (!zip.getCurrentFileInfo(&info) || qint64(info.uncompressedSize) > limits.maxManifestSize ||
        !entry.open(QIODevice::ReadOnly)) {
        *errorText = tr("%1 package is broken - file is not readable").arg(zipPath);
        return false;
    }
    // One byte more than allowed is requested, so content larger than its stated size shows up as
    // bytes.size() above the limit. With the default of 65536, up to 65537 bytes are read.
    const QByteArray bytes = entry.read(limits.maxManifestSize + 1);
    entry.close();
    // Broken JSON, or JSON that is not an object, gives an empty object here, and a missing
    // "project" gives an empty string. Both are refused by the test below.
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    // The project file must be one name inside the target folder.
    const QString project = object.value(QStringLiteral("project")).toString();
    if (object.isEmpty() || bytes.size() > limits.maxManifestSize || !isPlainName(project)) {
        *errorText = notPackage + QLatin1Char(' ') + tr("package description is invalid");
        return false;
    }
    // The name is not checked and is empty when the description has none. The output is filled
    // only on success.
    manifest->name = object.value(QStringLiteral("name")).toString();
    manifest->project = project;
    return true;
}

namespace {

// A new empty folder in `parent` for the import to fill before anything is
// moved into place; empty when none can be made there.
QString makeStagingFolder(const QString &parent)
{
    // Further tries help when a random name is already taken. Where the parent accepts no new
    // folder at all, every try fails and the caller gets the empty string.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = parent + QStringLiteral("/.zorv-import-") +
                             QString::number(QRandomGenerator::global()->generate(), 36);
        // mkdir fails on an existing name, so the folder is ours alone.
        if (QDir().mkdir(path))
            return path;
    }
    return QString();
}

// What the target folder already holds under an entry's name.
enum class Clash { None, File, Other };

// Decides whether an entry can go into the target. For "src/a.c", a missing "src" gives None, a
// file named "src" gives Other, an existing file "a.c" gives File, and a folder "a.c" gives Other.
// Only File can be settled by asking the user.
Clash clashInTarget(const QString &target, const QString &entryName)
{
    const bool folderEntry = entryName.endsWith(QLatin1Char('/'));
    const QStringList parts = entryName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString walk = target;
    for (int i = 0; i < parts.size(); ++i) {
        walk += QLatin1Char('/') + parts.at(i);
        const QFileInfo step(walk);
        // A dangling link does not "exist", yet it occupies the name, so it must not pass as free.
        if (!step.exists() && !step.isSymLink())
            return Clash::None;
        const bool last = i + 1 == parts.size();
        // Parents, and the last part of a folder entry, must be real folders. An existing one is
        // no clash, because the import merges into it.
        if (!last || folderEntry) {
            if (!step.isDir() || step.isSymLink())
                return Clash::Other;
            continue;
        }
        return step.isFile() && !step.isSymLink() ? Clash::File : Clash::Other;
    }
    // Reached when a folder entry names folders that are all there already.
    return Clash::None;
}

// Removes the folders from `path` up to and including `topmost`, as long as
// they are empty: the parents an import made and no longer needs.
void removeEmptyFolders(const QString &path, const QString &topmost)
{
    // An empty topmost means no folder was made, so nothing may be removed.
    if (topmost.isEmpty())
        return;
    QString folder = QDir::cleanPath(path);
    for (;;) {
        // rmdir fails on a folder with content, which ends the climb and protects whatever else
        // has been put there.
        if (!QDir().rmdir(folder))
            return;
        if (folder == topmost)
            return;
        // At the root of the file system the parent is the folder itself, and the loop has to end
        // there.
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            return;
        folder = up;
    }
}

// The topmost folder of `path` that does not exist yet; empty when all do.
QString firstMissingFolder(const QString &path)
{
    // Climbs until something exists, remembering the last folder that did not. With /home/u
    // present, /home/u/a/b gives /home/u/a.
    QString missing;
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo(folder).exists() && !QFileInfo(folder).isSymLink()) {
        missing = folder;
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    return missing;
}

} // namespace

// Returns true only when all entries are in the target. The other results are reported to error,
// except a declined replacement, which goes to info.
bool ProjectPackage::extract(const QString &zipPath, const QString &target, const QString &name, const Log &info,
                             const Log &error, const Limits &limits, const ConfirmReplace &confirmReplace)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip)) {
        error(tr("%1 is not a Zorv package").arg(zipPath));
        return false;
    }
    const bool targetExists = QFileInfo(target).isDir();
    // Something other than a folder already has the target's name.
    if (!targetExists && QFileInfo(target).exists()) {
        error(tr("Cannot create directory %1").arg(target));
        return false;
    }

    // First pass: refuse the whole package before anything is written.
    int entries = 0;
    qint64 total = 0;
    QSet<QString> files;
    QStringList replaced;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 entryInfo;
        if (!zip.getCurrentFileInfo(&entryInfo)) {
            error(tr("Import failed (package damaged) - file %1 is not readable").arg(zip.getCurrentFileName()));
            return false;
        }
        const QString entryName = entryInfo.name;
        // The manifest is counted as well, because this test comes before it is skipped. With the
        // default limit the 4097th entry is refused.
        if (++entries > limits.maxEntries) {
            error(tr("Import refused - the package holds more than %1 entries").arg(limits.maxEntries));
            return false;
        }
        if (entryName == kManifest)
            continue;
        // The zip reader cuts longer names when it walks the entries.
        if (entryName.toUtf8().size() > QuaZip::MAX_FILE_NAME_LENGTH) {
            error(tr("Import refused - entry %1 has a name longer than %2 bytes")
                      .arg(entryName)
                      .arg(int(QuaZip::MAX_FILE_NAME_LENGTH)));
            return false;
        }
        // Also refused: a path through a link that already exists in the target.
        if (!isSafeEntryName(entryName) || (targetExists && !staysInside(target, entryName))) {
            error(tr("Import refused - entry %1 would be written outside the target folder").arg(entryName));
            return false;
        }
        if (isSymlinkEntry(entryInfo)) {
            error(tr("Import refused - entry %1 is a symbolic link").arg(entryName));
            return false;
        }
        if (!entryName.endsWith(QLatin1Char('/'))) {
            // The comparison is exact. Names that only the file system treats as equal are caught
            // in the second pass, when the output file cannot be created anew.
            if (files.contains(entryName)) {
                error(tr("Import refused - the package holds file %1 twice").arg(entryName));
                return false;
            }
            files.insert(entryName);
        }
        // These are the sizes the archive states, good enough to refuse early but not to rely on.
        total += qint64(entryInfo.uncompressedSize);
        if (qint64(entryInfo.uncompressedSize) > limits.maxEntrySize || total > limits.maxTotalSize) {
            error(tr("Import refused - the package is too large to extract"));
            return false;
        }
        if (targetExists) {
            switch (clashInTarget(target, entryName)) {
            case Clash::None: break;
            case Clash::File: replaced << entryName; break;
            case Clash::Other:
                error(tr("Import refused - %1 already exists in the target folder and cannot be replaced")
                          .arg(entryName));
                return false;
            }
        }
    }
    // The walk ends in the same way after the last entry and on a read error, so only the error
    // code tells whether all entries were seen.
    if (zip.getZipError() != UNZ_OK) {
        error(tr("%1 is not a Zorv package").arg(zipPath));
        return false;
    }
    // Files of the user's are replaced only when the user says so.
    if (!replaced.isEmpty() && !(confirmReplace && confirmReplace(replaced))) {
        // Without a confirmReplace callback the answer counts as no, so by default an import
        // replaces nothing.
        info(tr("Import cancelled - nothing was changed in %1").arg(target));
        return false;
    }

    // Second pass: extract into a new folder beside the target, so that a
    // package found damaged on the way leaves the target as it was. Sizes are
    // counted again as the bytes come, since an archive may state less than
    // it holds.
    const QString parent = QFileInfo(target).absolutePath();
    // Has to be found before mkpath, after which no folder is missing and the cleanup could not
    // tell new parents from old ones.
    const QString madeParent = firstMissingFolder(parent);
    if (!QDir().mkpath(parent)) {
        error(tr("Cannot create directory %1").arg(target));
        return false;
    }
    // Staging beside the target normally keeps both on one file system, which the renames at the
    // end need.
    QString staging = makeStagingFolder(parent);
    // A parent that takes no new folder (the home folder's parent, say):
    // stage inside the target instead.
    if (staging.isEmpty() && targetExists)
        staging = makeStagingFolder(target);
    if (staging.isEmpty()) {
        removeEmptyFolders(parent, madeParent);
        error(tr("Cannot create directory %1").arg(target));
        return false;
    }
    // Stays false until the move is complete, so each early return below counts as a failure.
    bool done = false;
    // Runs on every way out of the function. It holds references, so it sees the value of done at
    // that moment, and it is declared after the variables it uses, so it is destroyed before them.
    struct Cleanup
    {
        const QString &staging;
        const QString &parent;
        const QString &madeParent;
        const bool &done;
        ~Cleanup()
        {
            if (!done) {
                QDir(staging).removeRecursively();
                removeEmptyFolders(parent, madeParent);
            }
        }
    } cleanup{staging, parent, madeParent, done};

    QStringList extracted;
    // The first pass left the sum of the stated sizes here; now the bytes really read are counted.
    total = 0;
    const QDir stagingDir(staging);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 entryInfo;
        if (!zip.getCurrentFileInfo(&entryInfo)) {
            error(tr("Import failed (package damaged) - file %1 is not readable").arg(zip.getCurrentFileName()));
            return false;
        }
        const QString entryName = entryInfo.name;
        if (entryName == kManifest)
            continue;
        const QString path = stagingDir.absoluteFilePath(entryName);
        // Messages name the place in the target, where the user looks.
        const QString shown = QDir::toNativeSeparators(QDir(target).absoluteFilePath(entryName));
        // Folders and files are recorded in archive order, for the move and for the final
        // messages.
        extracted << entryName;
        if (entryName.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path)) {
                error(tr("Import failed - cannot create directory %1").arg(shown));
                return false;
            }
            continue;
        }
        const QString folder = QFileInfo(path).absolutePath();
        // An archive need not hold entries for its folders, so a file's parents are made here as
        // well.
        if (!QDir().mkpath(folder)) {
            error(tr("Import failed - cannot create directory %1").arg(QFileInfo(shown).absolutePath()));
            return false;
        }
        QFile output(path);
        // NewOnly makes the open fail if the file is already there, so two entries that end up at
        // one path cannot overwrite each other.
        if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            error(tr("Import failed - cannot write to %1: %2")
                      .arg(shown, output.errorString()));
            return false;
        }
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly)) {
            error(tr("Import failed (package damaged) - file %1 is not readable").arg(entryName));
            return false;
        }
        qint64 size = 0;
        for (;;) {
            // An empty chunk means either the end of the entry or a read error; the test after the
            // loop tells them apart.
            const QByteArray chunk = entry.read(kChunk);
            if (chunk.isEmpty())
                break;
            size += chunk.size();
            total += chunk.size();
            // Tested before the write, so the chunk that crosses a limit never reaches the disk.
            // With the default limits, 1024 full chunks are exactly 64 MiB and still pass, and one
            // byte more is refused.
            if (size > limits.maxEntrySize || total > limits.maxTotalSize) {
                entry.close();
                error(tr("Import refused - the package is too large to extract"));
                return false;
            }
            if (output.write(chunk) != chunk.size()) {
                error(tr("Import failed - cannot write to %1: %2")
                          .arg(shown, output.errorString()));
                return false;
            }
        }
        // A stream that breaks off or ends early is as damaged as one that
        // fails its checksum when closed.
        const bool readFailed = entry.getZipError() != UNZ_OK || size != qint64(entryInfo.uncompressedSize);
        // Closing replaces the entry's error code with its own result, which is why the read error
        // was taken before it.
        entry.close();
        if (readFailed || entry.getZipError() != UNZ_OK) {
            error(tr("Import failed (package damaged) - file %1 is not readable").arg(entryName));
            return false;
        }
        // Written bytes may still sit in a buffer, so a full disk can first show up here.
        if (!output.flush()) {
            error(tr("Import failed - cannot write to %1: %2")
                      .arg(shown, output.errorString()));
            return false;
        }
    }
    zip.close();

    // The whole package is in place beside the target: move it in.
    if (!targetExists) {
        // With no target yet, a single rename turns the staging folder into the target, so it
        // appears complete or not at all.
        if (!QDir().rename(staging, target)) {
            error(tr("Cannot create directory %1").arg(target));
            return false;
        }
    } else {
        // A rename cannot merge two folders, so an existing target receives its files one by one.
        for (const QString &entryName : qAsConst(extracted)) {
            const QString from = stagingDir.absoluteFilePath(entryName);
            const QString to = QDir(target).absoluteFilePath(entryName);
            // Checked again because time has passed since the first pass, with a question to the
            // user and the unpacking in between, and a link may have appeared in the target.
            if (!staysInside(target, entryName)) {
                error(tr("Import refused - entry %1 would be written outside the target folder").arg(entryName));
                return false;
            }
            if (entryName.endsWith(QLatin1Char('/'))) {
                if (!QDir().mkpath(to)) {
                    error(tr("Import failed - cannot create directory %1").arg(QDir::toNativeSeparators(to)));
                    return false;
                }
                continue;
            }
            // std::filesystem::rename replaces an existing file, which Qt's own rename refuses to
            // do. mkpath only returns a bool, so its failure is given an error code to share the
            // message below.
            std::error_code failure;
            if (!QDir().mkpath(QFileInfo(to).absolutePath()))
                failure = std::make_error_code(std::errc::permission_denied);
            else
                std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                                        failure);
            if (failure) {
                error(tr("Import failed - cannot write to %1: %2")
                          .arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(failure.message().c_str())));
                return false;
            }
        }
    }
    done = true;
    // After the move the staging folder holds no more than emptied folders. For a new target there
    // is nothing to remove, as the staging folder has become the target.
    if (targetExists)
        QDir(staging).removeRecursively();
    // Reported only now, so the log does not list files as imported when a later step failed.
    for (const QString &entryName : qAsConst(extracted)) {
        if (!entryName.endsWith(QLatin1Char('/')))
            info(tr("Imported %1 from %2").arg(entryName, name));
    }
    return true;
}
