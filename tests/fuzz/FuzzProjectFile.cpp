// Fuzz target: a project file (.zcpro) opened from a folder that holds a
// few scripts (a missing one answered by its name), then everything the
// project window reads from it, saved and opened again.

#define ZORV_FUZZ_QT_JSON
#include "QtFuzzSupport.h"
#include "ZorvProject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Answers the question about a missing script by its name: the entry
// dropped, the script found elsewhere (outside the project, or the main
// script, which the project lists already), or the load given up.
class FuzzResolver : public QObject
{
    Q_OBJECT

public:
    QString outsideScript;
    QString mainScript;

    Q_INVOKABLE ZorvProject::MissingFile resolve(const QString &item, const QString &)
    {
        ZorvProject::MissingFile answer;
        switch (qHash(item) % 4) {
        case 0:
            answer.action = ZorvProject::MissingFile::Drop;
            break;
        case 1:
            answer.action = ZorvProject::MissingFile::Locate;
            answer.file = outsideScript;
            break;
        case 2:
            answer.action = ZorvProject::MissingFile::Locate;
            answer.file = mainScript;
            break;
        default:
            break;
        }
        return answer;
    }
};

namespace {

// Removed when the fuzzer exits.
QTemporaryDir *folder;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startQtApplication("fuzz_project_file");
    // The files the seed projects name, so that a project can load at all.
    static QTemporaryDir scratch(fuzz::scratchFolderTemplate("fuzz_project_file"));
    folder = &scratch;
    fuzz::require(folder->isValid());
    const QDir dir(folder->path());
    fuzz::require(dir.mkpath(QStringLiteral("project/lib")));
    writeFile(dir.filePath(QStringLiteral("project/main.zos")), "#include \"lib/util.zos\"\nmain() { }\n");
    writeFile(dir.filePath(QStringLiteral("project/lib/util.zos")), "util() { return 1; }\n");
    writeFile(dir.filePath(QStringLiteral("project/Board.zbsp")), "<bsp/>\n");
    writeFile(dir.filePath(QStringLiteral("outside.zos")), "main() { }\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QDir dir(QDir(folder->path()).filePath(QStringLiteral("project")));
    const QString path = dir.filePath(QStringLiteral("fuzz.zcpro"));
    writeFile(path, fuzz::bytes(data, size));

    ZorvProject project;
    FuzzResolver resolver;
    resolver.outsideScript = QDir(folder->path()).filePath(QStringLiteral("outside.zos"));
    resolver.mainScript = dir.filePath(QStringLiteral("main.zos"));
    project.setResolver(&resolver, QStringLiteral("resolve"));
    if (!project.load(path))
        return 0;

    // Scripts may live beside the project or elsewhere (their "path"), but
    // each was found at load and reads back. The package, listed last, may
    // be a system one or missing; it and the attached documents never lead
    // out of the project folder.
    const QStringList items = project.items();
    fuzz::require(!items.isEmpty() && items.first() == project.mainPath());
    const int entries = items.size() - (project.bsp().isEmpty() ? 0 : 1);
    for (int i = 0; i < items.size(); ++i) {
        bool ok = false;
        project.readItem(items.at(i), &ok);
        fuzz::require(ok || i >= entries);
    }
    for (const QString &other : project.miscNames())
        fuzz::require(project.isInsideProject(other));
    project.absoluteFiles();
    project.packageFiles();
    project.fileCount();
    project.defines();
    project.defineList();
    project.schematic();
    project.name();
    project.bsp();
    project.debug();
    for (const QString &item : items)
        project.splitPath(project.absolutePath(item));

    // Saved and opened again, it is the same project.
    const QString copy = dir.filePath(QStringLiteral("saved.zcpro"));
    fuzz::require(project.save(copy));
    ZorvProject again;
    fuzz::require(again.load(copy));
    fuzz::require(again.items() == items && again.defineList() == project.defineList());
    return 0;
}

#include "FuzzProjectFile.moc"
