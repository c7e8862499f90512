#pragma once

// Project packages: one zip archive holding a ".manifest" description, the
// project file and the files of the project, stored under their paths
// relative to the project folder.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

class ZorvProject;

// Bounds on what an import may write, so a hostile archive cannot fill the disk.
struct ProjectPackageLimits
{
    int maxEntries = 4096;
    qint64 maxEntrySize = 64LL * 1024 * 1024;
    qint64 maxTotalSize = 256LL * 1024 * 1024;
    qint64 maxManifestSize = 64 * 1024;
};

class ProjectPackage
{
    // The log texts belong to the main window's translation context.
    Q_DECLARE_TR_FUNCTIONS(VyASMWindow)

public:
    using Log = std::function<void(const QString &)>;

    using Limits = ProjectPackageLimits;

    // What an export packs: entry names are relative to `directory`, use "/"
    // and never leave it. `skipped` counts project entries left out.
    struct Contents
    {
        QString directory;
        QString projectFileName;
        QString name;
        QStringList files;
        int skipped = 0;
    };

    struct Manifest
    {
        QString name;
        QString project;
    };

    static Contents collect(const ZorvProject &project, const QString &name);
    // Writes the package; every failure goes to `error` and ends the export.
    static bool write(const QString &zipPath, const Contents &contents, const Log &info, const Log &error);

    // Opens the archive and reads its description; false with the log line
    // for an archive that is no package.
    static bool readManifest(const QString &zipPath, Manifest *manifest, QString *errorText,
                             const Limits &limits = Limits());
    // Given the package's files that already exist in the target folder
    // (entry names); true lets the import replace them.
    using ConfirmReplace = std::function<bool(const QStringList &existing)>;

    // Checks every entry first (names, links, duplicates, counts and sizes,
    // files the target already holds) and writes nothing unless all pass;
    // then extracts into a new folder beside `target` and moves the whole
    // package in at the end, so a package found damaged on the way leaves the
    // target as it was. A missing target is made with the move; existing
    // files are replaced only when `confirmReplace` agrees.
    static bool extract(const QString &zipPath, const QString &target, const QString &name, const Log &info,
                        const Log &error, const Limits &limits = Limits(),
                        const ConfirmReplace &confirmReplace = ConfirmReplace());

    // A relative "/"-separated path that stays inside the folder it is joined to.
    static bool isSafeEntryName(const QString &name);
    // One folder or file name: no separator, drive, "." or "..".
    static bool isPlainName(const QString &name);
};
