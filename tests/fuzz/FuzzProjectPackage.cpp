// Fuzz target: a project package (zip) as an import reads it: the manifest,
// then the entries extracted into a fresh folder. Nothing may be written
// outside that folder, and no link may be created.

#define ZORV_FUZZ_QT_JSON
#include "ProjectPackage.h"
#include "QtFuzzSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Removed when the fuzzer exits.
QTemporaryDir *base;

// Every path below `folder`, links included and not followed.
QStringList everything(const QString &folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    return paths;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQtApplication("fuzz_project_package");
    static QTemporaryDir scratch(fuzz::scratchFolderTemplate("fuzz_project_package"));
    base = &scratch;
    fuzz::require(base->isValid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QDir baseDir(base->path());
    const QString zipPath = baseDir.filePath(QStringLiteral("input.zip"));
    {
        QFile zip(zipPath);
        fuzz::require(zip.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                      zip.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    // The import target is a fresh folder inside a folder of its own, so a
    // write beside it shows as well as one further out.
    const QString outer = baseDir.filePath(QStringLiteral("run"));
    const QString target = QDir(outer).filePath(QStringLiteral("Imported"));
    fuzz::require(QDir().mkpath(target));

    ProjectPackage::Limits limits;
    limits.maxEntries = 64;
    limits.maxEntrySize = 256 * 1024;
    limits.maxTotalSize = 1024 * 1024;
    limits.maxManifestSize = 4096;

    ProjectPackage::Manifest manifest;
    QString errorText;
    if (ProjectPackage::readManifest(zipPath, &manifest, &errorText, limits))
        fuzz::require(ProjectPackage::isPlainName(manifest.project));
    const auto ignore = [](const QString &) {};
    ProjectPackage::extract(zipPath, target, QStringLiteral("input.zip"), ignore, ignore, limits);

    qint64 written = 0;
    for (const QString &path : everything(outer)) {
        const QFileInfo info(path);
        fuzz::require(path == target || path.startsWith(target + QLatin1Char('/')));
        fuzz::require(!info.isSymLink());
        if (info.isFile())
            written += info.size();
    }
    fuzz::require(written <= limits.maxTotalSize);
    const QStringList beside = baseDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    fuzz::require(beside == (QStringList{QStringLiteral("input.zip"), QStringLiteral("run")}));
    fuzz::require(QDir(outer).removeRecursively());
    return 0;
}
