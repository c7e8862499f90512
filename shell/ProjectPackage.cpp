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
#include <QSaveFile>
#include <QSet>

#include <zlib.h>

namespace {

const QString kManifest = QStringLiteral(".manifest");
constexpr qint64 kChunk = 64 * 1024;

bool isSymlinkEntry(const QuaZipFileInfo64 &info)
{
    // Unix mode bits live in the high half of the external attributes.
    return ((info.externalAttr >> 16) & 0170000) == 0120000;
}

// True when `path` is, or lies inside, `root` after resolving any link that
// already exists on the way (the file itself may not exist yet).
bool staysInside(const QString &root, const QString &relative)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return false;
    QString walk = canonicalRoot;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        walk += QLatin1Char('/') + part;
        const QFileInfo step(walk);
        if (step.isSymLink())
            return false;
        if (!step.exists())
            break;
    }
    return true;
}

} // namespace

bool ProjectPackage::isPlainName(const QString &name)
{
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

    auto consider = [&](const QString &item) {
        const QString relative = QDir::fromNativeSeparators(QDir::cleanPath(item));
        const QString absolute = QDir(contents.directory).absoluteFilePath(relative);
        const QFileInfo file(absolute);
        // Only files that really lie in the project folder, links resolved. A
        // missing file stays listed, so the export reports it as unreadable.
        bool inside = isSafeEntryName(relative) && project.isInsideProject(relative);
        if (inside && file.exists()) {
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
    names << contents.projectFileName;
    QSet<QString> folders;
    for (const QString &name : names) {
        // Folder entries first, so the folders exist on import.
        const QStringList parts = name.split(QLatin1Char('/'));
        QString folder;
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
    if (!zip.getCurrentFileInfo(&info) || qint64(info.uncompressedSize) > limits.maxManifestSize ||
        !entry.open(QIODevice::ReadOnly)) {
        *errorText = tr("%1 package is broken - file is not readable").arg(zipPath);
        return false;
    }
    const QByteArray bytes = entry.read(limits.maxManifestSize + 1);
    entry.close();
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    // The project file must be one name inside the target folder.
    const QString project = object.value(QStringLiteral("project")).toString();
    if (object.isEmpty() || bytes.size() > limits.maxManifestSize || !isPlainName(project)) {
        *errorText = notPackage + QLatin1Char(' ') + tr("package description is invalid");
        return false;
    }
    manifest->name = object.value(QStringLiteral("name")).toString();
    manifest->project = project;
    return true;
}

bool ProjectPackage::extract(const QString &zipPath, const QString &target, const QString &name, const Log &info,
                             const Log &error, const Limits &limits)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip)) {
        error(tr("%1 is not a Zorv package").arg(zipPath));
        return false;
    }

    // First pass: refuse the whole package before anything is written.
    int entries = 0;
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 entryInfo;
        if (!zip.getCurrentFileInfo(&entryInfo)) {
            error(tr("Import failed (package damaged) - file %1 is not readable").arg(zip.getCurrentFileName()));
            return false;
        }
        const QString entryName = entryInfo.name;
        if (++entries > limits.maxEntries) {
            error(tr("Import refused - the package holds more than %1 entries").arg(limits.maxEntries));
            return false;
        }
        if (entryName == kManifest)
            continue;
        // Also refused: a path through a link that already exists in the target.
        if (!isSafeEntryName(entryName) || !staysInside(target, entryName)) {
            error(tr("Import refused - entry %1 would be written outside the target folder").arg(entryName));
            return false;
        }
        if (isSymlinkEntry(entryInfo)) {
            error(tr("Import refused - entry %1 is a symbolic link").arg(entryName));
            return false;
        }
        total += qint64(entryInfo.uncompressedSize);
        if (qint64(entryInfo.uncompressedSize) > limits.maxEntrySize || total > limits.maxTotalSize) {
            error(tr("Import refused - the package is too large to extract"));
            return false;
        }
    }
    if (zip.getZipError() != UNZ_OK) {
        error(tr("%1 is not a Zorv package").arg(zipPath));
        return false;
    }

    // Second pass: extract. Sizes are counted again as the bytes come, since
    // an archive may state less than it holds.
    total = 0;
    const QDir targetDir(target);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString entryName = zip.getCurrentFileName();
        if (entryName == kManifest)
            continue;
        const QString path = QDir::toNativeSeparators(targetDir.absoluteFilePath(entryName));
        if (!staysInside(target, entryName)) {
            error(tr("Import refused - entry %1 would be written outside the target folder").arg(entryName));
            return false;
        }
        if (entryName.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path)) {
                error(tr("Import failed - cannot create directory %1").arg(path));
                return false;
            }
            continue;
        }
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            error(tr("Import failed - cannot create directory %1").arg(folder));
            return false;
        }
        QSaveFile output(path);
        if (!output.open(QIODevice::WriteOnly)) {
            error(tr("Import failed - cannot write to %1: %2").arg(path, output.errorString()));
            return false;
        }
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly)) {
            output.cancelWriting();
            error(tr("Import failed (package damaged) - file %1 is not readable").arg(entryName));
            return false;
        }
        qint64 size = 0;
        bool damaged = false;
        for (;;) {
            const QByteArray chunk = entry.read(kChunk);
            if (chunk.isEmpty())
                break;
            size += chunk.size();
            total += chunk.size();
            if (size > limits.maxEntrySize || total > limits.maxTotalSize) {
                entry.close();
                output.cancelWriting();
                error(tr("Import refused - the package is too large to extract"));
                return false;
            }
            if (output.write(chunk) != chunk.size()) {
                damaged = true;
                break;
            }
        }
        entry.close();
        if (entry.getZipError() != UNZ_OK) {
            output.cancelWriting();
            error(tr("Import failed (package damaged) - file %1 is not readable").arg(entryName));
            return false;
        }
        if (damaged || !output.commit()) {
            error(tr("Import failed - cannot write to %1: %2").arg(path, output.errorString()));
            return false;
        }
        info(tr("Imported %1 from %2").arg(entryName, name));
    }
    zip.close();
    return true;
}
