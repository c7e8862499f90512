// Project packages: a round trip through the main window's export and import,
// read back with real zip readers (unzip and python3's zipfile), and a table
// of hostile archives that must write nothing outside the chosen folder.
#include "AppIdentity.h"
#include "DialogRecorder.h"
#include "ProjectFiles.h"
#include "ProjectPackage.h"
#include "SettingsSandbox.h"
#include "WindowProbe.h"
#include <QTextEdit>
#include "ZorvProject.h"
#include "ZorvProjectWindow.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QAction>
#include <QMessageBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// One file of a test archive. The name goes into the archive as it stands, with no check or
// change, so it may just as well be "../evil" as a plain file name.
struct Entry
{
    QString name;
    QByteArray bytes;
};

// An archive with the given entries, written with QuaZip (any name goes).
bool makeZip(const QString &path, const QList<Entry> &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const Entry &entry : entries) {
        // The entries are written one after another in the order of the list, and each is closed
        // before the next is opened on the same archive. The tests rely on that order when they
        // append a bad entry behind sound ones.
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.name)))
            return false;
        file.write(entry.bytes);
        file.close();
    }
    zip.close();
    // The error is read after close() because closing writes the archive's directory. Before that,
    // a failure in the last step would go unnoticed.
    return zip.getZipError() == 0;
}

// Builds the description entry that makes an archive a package: a project name and the name of its
// project file. The defaults fit the "demo.zcpro" entry that the tests add beside it.
Entry manifest(const QString &name = QStringLiteral("demo"), const QString &project = QStringLiteral("demo.zcpro"))
{
    QJsonObject object{{"name", name}, {"project", project}};
    return {QStringLiteral(".manifest"), QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

// Runs python3 with a script; the script's standard output, or an empty
// string with a warning when it fails.
QString python(const QString &script, const QStringList &arguments = {})
{
    QProcess process;
    // The arguments follow the script, so the script finds them from sys.argv[1] on.
    process.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!process.waitForFinished(30000)) {
        // After the kill the process is waited for once more, so that the QProcess object is not
        // destroyed while its child still runs.
        process.kill();
        process.waitForFinished(5000);
        qWarning("python3 did not finish");
        return QString();
    }
    // A failing script gives a warning and no test failure, so the callers check for themselves,
    // either the text returned or the file the script was to write.
    if (process.exitCode() != 0)
        qWarning("python3: %s", process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every path below a folder, relative, links not followed.
QStringList contentsOf(const QString &folder)
{
    QStringList list;
    // Hidden and system entries are included so that a leftover dot file or a dangling link shows
    // up too. A link is listed under its own name, but what lies behind it is not.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        list << QDir(folder).relativeFilePath(it.next());
    // A folder is read in no fixed order. Sorting lets the lists be compared with each other and
    // with lists written out in the tests.
    list.sort();
    return list;
}

// Looks up a descendant by object name and type. It gives null after a warning when the window has
// no such object.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *object = parent->findChild<T *>(QString::fromLatin1(name));
    if (!object)
        qWarning("no child %s", name);
    return object;
}

void answerFile(DialogRecorder &dialogs, const QString &path)
{
    // Queues one answer for a dialog that opens later, which is why the path is captured by value.
    // Answers are used in the order they were queued, so each test queues them in the order in
    // which its dialogs will appear.
    dialogs.answer([path](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        // One helper serves both dialogs of an import. Choosing a folder makes the path the
        // dialog's current folder, while choosing a package selects it as a file.
        if (files->fileMode() == QFileDialog::Directory)
            files->setDirectory(path);
        else
            files->selectFile(path);
        dialog->accept();
        return int(QDialog::Accepted);
    });
}

} // namespace

// Every test slot runs with settings of its own. The tests write "Directory" and count on finding
// nothing from an earlier one, so the sandbox is made before the test's first QSettings or window
// and dropped after it.
class PackagesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsSandbox> sandbox;

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
    }
    void init()
    {
        sandbox = std::make_unique<SettingsSandbox>();
        QVERIFY(sandbox->isValid());
    }
    void cleanup() { sandbox.reset(); }

    void roundTrip()
    {
        QTemporaryDir work;
        const QString source = work.filePath(QStringLiteral("src/demo"));
        QVERIFY(writeFile(source + "/demo.zos", "#include \"lib/util.zos\"\nmain() { blink(); }\n"));
        QVERIFY(writeFile(source + "/lib/util.zos", "blink() { }\n"));
        QVERIFY(writeFile(work.filePath("outside/extra.zos"), "extra() { }\n"));
        // A link in the project folder that leads out of it is not packed either.
        QVERIFY(QFile::link(work.filePath("outside/extra.zos"), source + "/lib/secret.zos"));
        // Three further files, three cases: one inside the project folder, one that lies inside
        // but is a link leading out, and one outside. Only the first may be packed.
        std::unique_ptr<ZorvProject> made(ZorvProject::create(
            source + "/demo.zos",
            {source + "/lib/util.zos", source + "/lib/secret.zos", work.filePath("outside/extra.zos")},
            QStringLiteral("demo"), QStringLiteral("tester"), QStringLiteral("sys://Emulator.zbsp")));
        QVERIFY(made);
        QVERIFY(made->save());

        DialogRecorder dialogs;
        VyASMWindow window;
        auto *page = child<ZorvProjectWindow>(&window, "projectPage");
        // The window gets a second object, loaded from the file just saved. The export therefore
        // starts from a stored project without pending changes, which exportOfAnUnsavedProject()
        // shows to be a condition.
        auto *project = new ZorvProject;
        QVERIFY(project->load(source + "/demo.zcpro"));
        QVERIFY(page->setProject(project));

        const QString package = work.filePath("demo-package.zip");
        // The answer has to be queued before the action is triggered, because the file dialog is
        // opened and closed within that call.
        answerFile(dialogs, package);
        child<QAction>(&window, "actionExport_Script")->trigger();
        // value() gives an empty record when no dialog was shown, so the comparison fails cleanly
        // instead of reading past the end of the list.
        QCOMPARE(dialogs.records().value(0).title, QStringLiteral("Export as"));
        const QString log = logText(window);
        QVERIFY2(log.contains("Exported lib/util.zos"), qPrintable(log));
        QVERIFY(log.contains("Project demo contains external files which have not been exported"));
        QVERIFY(log.contains("Project demo exported"));
        // The folder of the chosen archive is remembered under its own key, apart from
        // "Directory", which holds the place for imported projects.
        QCOMPARE(QSettings().value("ImportExport").toString(), QDir(work.path()).absolutePath());

        // unzip lists the description first, folder entries, and no outside file.
        QProcess unzip;
        // The option -Z1 prints bare names in archive order. The list is compared unsorted for
        // that reason: the description has to come first.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), package});
        QVERIFY(unzip.waitForFinished(10000));
        const QStringList listed = QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(listed, QStringList({".manifest", "demo.zos", "lib/", "lib/util.zos", "Emulator.zbsp", "demo.zcpro"}));
        QProcess test;
        // This pass unpacks every entry in memory and compares its checksum, so exit code 0 means
        // that the stored data agrees with the headers.
        test.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), package});
        QVERIFY(test.waitForFinished(10000));
        QCOMPARE(test.exitCode(), 0);

        // python3's zipfile and json read the description.
        const QString described = python(QStringLiteral(
            "import json,sys,zipfile\n"
            "z=zipfile.ZipFile(sys.argv[1])\n"
            "raw=z.read('.manifest')\n"
            "m=json.loads(raw)\n"
            "i=z.getinfo('demo.zos')\n"
            "print(m['name'],m['project'],len(m),b' ' in raw,i.compress_type==zipfile.ZIP_DEFLATED,z.read('lib/util.zos').decode().strip())"),
            {package});
        // Read from left to right: the name, the project file, two keys in the description, no
        // blank in its raw text because it is written compactly, the script stored deflated, and
        // the content of the library file.
        QCOMPARE(described.trimmed(), QStringLiteral("demo demo.zcpro 2 False True blink() { }"));

        // Import into another IDE: the default target under "Directory".
        const QString base = work.filePath(QStringLiteral("projects"));
        QVERIFY(QDir().mkpath(base));
        QSettings().setValue("Directory", base);
        VyASMWindow other;
        answerFile(dialogs, package);
        // The project names a file the package left out (the link); the
        // user is asked, and once it is removed from the project the project
        // opens, its file still as it came in the package.
        dialogs.press(QMessageBox::Discard);
        child<QAction>(&other, "actionImport_Script")->trigger();
        QCOMPARE(dialogs.records().last().title, QStringLiteral("Open Project"));
        QVERIFY2(dialogs.records().last().text.startsWith("File lib/secret.zos of this project does not exist"),
                 qPrintable(dialogs.records().last().text));
        auto *imported = child<ZorvProjectWindow>(&other, "projectPage")->project;
        QVERIFY(imported);
        // The outside file is still found because the new folder lies as deep as the old one: from
        // src/demo as from projects/demo, ../../outside leads to the same place. That is why the
        // user is asked about the link alone.
        QCOMPARE(imported->items(), QStringList({"demo.zos", "lib/util.zos", "../../outside/extra.zos", "Emulator.zbsp"}));
        // Discarding the missing file changed the project in memory only. The comparison of the
        // files below, demo.zcpro among them, shows that nothing was saved to disk.
        QVERIFY(imported->isModified());
        QVERIFY2(logText(other).contains("Successfully imported project demo"), qPrintable(logText(other)));
        QVERIFY(logText(other).contains("Imported lib/util.zos from demo"));
        const QString target = base + "/demo";
        for (const char *name : {"demo.zos", "lib/util.zos", "Emulator.zbsp", "demo.zcpro"})
            QCOMPARE(readFile(target + "/" + QLatin1String(name)), readFile(source + "/" + QLatin1String(name)));
        // The description serves the import and is not a file of the project, so it does not
        // appear in the target.
        QVERIFY(!QFile::exists(target + "/.manifest"));
        QVERIFY(!QFile::exists(target + "/lib/secret.zos"));

        // A second import finds the folder taken and asks for one; the open
        // project stays in place.
        answerFile(dialogs, package);
        // Two dialogs are answered: the package is chosen, then the question for another folder is
        // turned down. The import ends there, and the page must still hold the very same project
        // object.
        dialogs.reject();
        child<QAction>(&window, "actionImport_Script")->trigger();
        QCOMPARE(dialogs.records().last().title, QStringLiteral("Import to"));
        QCOMPARE(page->project, project);
        QCOMPARE(dialogs.unexpectedCount(), 0);
    }

    // An empty error stands for a description that is accepted. The rows about the project entry
    // show that it has to be a bare file name: a parent path, an absolute path, a subfolder and a
    // drive prefix are all refused.
    void manifests_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("package description is invalid");
        const QString notPackage = QStringLiteral("is not a Zorv package");
        QTest::newRow("accepted") << QByteArray("{\"name\":\"a\",\"project\":\"a.zcpro\"}") << ".manifest" << "";
        QTest::newRow("letter case") << QByteArray("{\"name\":\"a\",\"project\":\"a.zcpro\"}") << ".MANIFEST" << "";
        QTest::newRow("no description") << QByteArray("{}") << "readme.txt" << notPackage;
        QTest::newRow("empty object") << QByteArray("{}") << ".manifest" << invalid;
        QTest::newRow("array") << QByteArray("[1]") << ".manifest" << invalid;
        QTest::newRow("no json") << QByteArray("name=a") << ".manifest" << invalid;
        QTest::newRow("project up") << QByteArray("{\"name\":\"a\",\"project\":\"../a.zcpro\"}") << ".manifest" << invalid;
        QTest::newRow("project absolute") << QByteArray("{\"name\":\"a\",\"project\":\"/tmp/a.zcpro\"}") << ".manifest"
                                          << invalid;
        QTest::newRow("project in folder") << QByteArray("{\"name\":\"a\",\"project\":\"x/a.zcpro\"}") << ".manifest"
                                           << invalid;
        QTest::newRow("project drive") << QByteArray("{\"name\":\"a\",\"project\":\"C:a.zcpro\"}") << ".manifest"
                                       << invalid;
        // The 70000 letters of the name alone take the description past the size the reader
        // accepts, so it is refused before its content matters.
        QTest::newRow("huge") << QByteArray("{\"name\":\"") + QByteArray(70000, 'a') + "\",\"project\":\"a\"}"
                              << ".manifest" << "package is broken";
    }
    void manifests()
    {
        QFETCH(QByteArray, description);
        QFETCH(QString, entryName);
        QFETCH(QString, error);
        QTemporaryDir work;
        const QString package = work.filePath("p.zip");
        QVERIFY(makeZip(package, {{entryName, description}}));
        ProjectPackage::Manifest read;
        QString text;
        // One comparison covers both outcomes: true is expected exactly where the row names no
        // error.
        QCOMPARE(ProjectPackage::readManifest(package, &read, &text), error.isEmpty());
        if (error.isEmpty())
            QCOMPARE(read.project, QStringLiteral("a.zcpro"));
        else
            QVERIFY2(text.contains(error), qPrintable(text));
    }

    // A kind that starts with "entry:" carries the name of the bad entry after the colon. The
    // other kinds select a branch in the test that builds its own archive or prepares the target
    // folder.
    void hostileArchives_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        const QString outside = QStringLiteral("would be written outside the target folder");
        QTest::newRow("absolute") << "entry:/ABS/evil" << outside;
        QTest::newRow("dot dot") << "entry:../evil" << outside;
        QTest::newRow("inner dot dot") << "entry:a/../../evil" << outside;
        QTest::newRow("backslash") << "entry:..\\evil" << outside;
        QTest::newRow("drive letter") << "entry:C:/evil" << outside;
        QTest::newRow("drive relative") << "entry:C:evil" << outside;
        QTest::newRow("dot folder") << "entry:./evil" << outside;
        QTest::newRow("symlink entry") << "symlink" << "is a symbolic link";
        QTest::newRow("link in target") << "linked-folder" << outside;
        QTest::newRow("one big entry") << "bomb" << "too large";
        QTest::newRow("many big entries") << "bombs" << "too large";
        QTest::newRow("too many entries") << "many" << "more than 10 entries";
        QTest::newRow("size understated") << "lying" << "package damaged";
        QTest::newRow("name too long") << "long-name" << "longer than 256 bytes";
        QTest::newRow("long names sharing a prefix") << "long-names" << "longer than 256 bytes";
        QTest::newRow("one file twice") << "twice" << "holds file good.zos twice";
        QTest::newRow("file over a folder of the target") << "over-folder" << "cannot be replaced";
    }
    void hostileArchives()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QTemporaryDir work;
        const QString outside = work.filePath("outside");
        const QString target = work.filePath("target");
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QDir().mkpath(target));
        const QString package = work.filePath("hostile.zip");
        // Three sound entries that would import on their own. The bad one is usually added behind
        // them, so an extraction that wrote files as it went would already have left these in the
        // target when it met the bad one.
        const QList<Entry> fine{manifest(), {"demo.zcpro", "{}"}, {"good.zos", "main() { }"}};

        // The limits are set far lower than real packages need, so that small archives can exceed
        // them: 10 entries, 1 MiB for one entry and 2 MiB for the sum.
        ProjectPackage::Limits limits;
        limits.maxEntries = 10;
        limits.maxEntrySize = 1024 * 1024;
        limits.maxTotalSize = 2 * 1024 * 1024;
        if (kind.startsWith("entry:")) {
            QString name = kind.mid(6);
            // The absolute path is known only at run time. "/ABS/evil" becomes the path of a file
            // in the outside folder, which is checked to be empty afterwards.
            name.replace(QLatin1String("/ABS"), outside);
            QVERIFY(makeZip(package, fine + QList<Entry>{{name, "pwned"}}));
        } else if (kind == "symlink") {
            // QuaZip writes no links: python3's zipfile does.
            python(QStringLiteral(
                       "import sys,zipfile\n"
                       "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                       "z.writestr('.manifest','{\"name\":\"demo\",\"project\":\"demo.zcpro\"}')\n"
                       "i=zipfile.ZipInfo('escape')\n"
                       "i.create_system=3\n"
                       "i.external_attr=(0o120777<<16)\n"
                       "z.writestr(i,sys.argv[2])\n"
                       "z.writestr('escape/evil','pwned')\n"
                       "z.close()"),
                   {package, outside});
            // The upper half of external_attr holds the Unix file mode, and 0o120777 marks a
            // symbolic link whose content is its destination. Were the link created, the following
            // entry escape/evil would be written through it into the outside folder.
            QVERIFY(QFile::exists(package));
        } else if (kind == "linked-folder") {
            // The entry name is harmless by itself. The link already lying in the target is what
            // would lead it outside, so checking names alone does not catch this case.
            QVERIFY(QFile::link(outside, target + "/sub"));
            QVERIFY(makeZip(package, fine + QList<Entry>{{"sub/evil", "pwned"}}));
        } else if (kind == "bomb") {
            QVERIFY(makeZip(package, fine + QList<Entry>{{"zeros", QByteArray(3 * 1024 * 1024, '\0')}}));
            // The 3 MiB of zeros shrink to less than 64 KiB. This makes certain that the refusal
            // comes from the unpacked size and not from the size of the archive.
            QVERIFY(QFileInfo(package).size() < 64 * 1024);
        } else if (kind == "bombs") {
            // 900 KiB stays below the limit for one entry, and two of them, 1800 KiB, stay below
            // the limit of 2048 KiB for the sum. The third brings it to 2700 KiB, so only the
            // running total can refuse this archive.
            QList<Entry> entries = fine;
            for (int i = 0; i < 3; ++i)
                entries << Entry{QStringLiteral("zeros%1").arg(i), QByteArray(900 * 1024, '\0')};
            QVERIFY(makeZip(package, entries));
        } else if (kind == "lying") {
            // The headers claim 10 bytes for 3 MiB of zeros, which come after
            // two sound files.
            python(QStringLiteral(
                       "import struct,sys,zipfile\n"
                       "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                       "z.writestr('.manifest','{\"name\":\"demo\",\"project\":\"demo.zcpro\"}')\n"
                       "z.writestr('demo.zcpro','{}')\n"
                       "z.writestr('lib/good.zos','main() { }')\n"
                       "z.writestr('zeros',bytes(3*1024*1024))\n"
                       "z.close()\n"
                       "b=bytearray(open(sys.argv[1],'rb').read())\n"
                       "for sig,off in ((b'PK\\x03\\x04',22),(b'PK\\x01\\x02',24)):\n"
                       "  i=b.find(sig)\n"
                       "  while i>=0:\n"
                       "    n=30 if off==22 else 46\n"
                       "    nl=struct.unpack_from('<H',b,i+(26 if off==22 else 28))[0]\n"
                       "    if b[i+n:i+n+nl]==b'zeros': struct.pack_into('<I',b,i+off,10)\n"
                       "    i=b.find(sig,i+4)\n"
                       "open(sys.argv[1],'wb').write(b)\n"),
                   {package});
            // The script looks for both kinds of headers, the local one and the one in the
            // directory, and sets the unpacked size of "zeros" to 10 in each. The two agree and
            // pass the size limits, so the lie shows only while the data is unpacked, after the
            // sound files have been dealt with.
            QVERIFY(QFile::exists(package));
        } else if (kind == "long-name") {
            // The parts add up to 4 + 120 + 1 + 140 + 4 = 269 bytes. Both parts between the
            // slashes are short enough for a file system, so it is the length of the whole name
            // that is refused.
            const QString longName = QStringLiteral("lib/") + QString(120, 'a') + '/' + QString(140, 'b') + ".zos";
            QVERIFY(makeZip(package, fine + QList<Entry>{{longName, "x"}}));
        } else if (kind == "long-names") {
            // Cut to 256 bytes, both would be one name.
            const QString prefix = QString(120, 'a') + '/' + QString(140, 'b');
            // The common part is 120 + 1 + 140 = 261 bytes long, so the digit that tells the two
            // names apart lies beyond the first 256.
            QVERIFY(makeZip(package, fine + QList<Entry>{{prefix + "1.zos", "1"}, {prefix + "2.zos", "2"}}));
        } else if (kind == "twice") {
            // The name good.zos is already among the sound entries. The second copy has other
            // content, so accepting both would let the later one replace the earlier.
            QVERIFY(makeZip(package, fine + QList<Entry>{{"good.zos", "main() { pwned(); }"}}));
        } else if (kind == "over-folder") {
            // A folder stands where the file should go. The leave to replace files, given further
            // down, does not extend to folders.
            QVERIFY(QDir().mkpath(target + "/good.zos"));
            QVERIFY(makeZip(package, fine));
        } else if (kind == "many") {
            // Ten more entries on top of the three sound ones make 13, over the limit of 10,
            // though each of them is tiny.
            QList<Entry> entries = fine;
            for (int i = 0; i < 10; ++i)
                entries << Entry{QStringLiteral("f%1.zos").arg(i), "x"};
            QVERIFY(makeZip(package, entries));
        }

        // Into the existing folder, with leave to replace its files, and into
        // a new one: either way nothing written, nothing half-written, no
        // folder made and nothing left beside the target.
        for (const bool existing : {true, false}) {
            const QString into = existing ? target : work.filePath("new/target");
            // Taken after the archive and the target have been prepared, so that any difference
            // afterwards is the work of the extraction alone.
            const QStringList before = contentsOf(work.path());
            QStringList errors;
            QStringList infos;
            // The last argument is asked about files to be replaced and agrees to everything. A
            // refusal can therefore not come from the user's answer, only from the checks on the
            // archive or the target.
            const bool extracted = ProjectPackage::extract(
                package, into, QStringLiteral("demo"), [&](const QString &t) { infos << t; },
                [&](const QString &t) { errors << t; }, limits, [](const QStringList &) { return true; });
            QVERIFY(!extracted);
            // Exactly one error is expected, and no progress message with it: files unpacked
            // before the fault was found must not be reported as imported.
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
            QCOMPARE(infos, QStringList());
            QCOMPARE(contentsOf(outside), QStringList());
            QCOMPARE(contentsOf(work.path()), before);
            // A new target holds neither the link nor the folder in the way, so the same archive
            // would give no reason for refusal there and the second round is left out.
            if (kind == "linked-folder" || kind == "over-folder")
                break; // what refuses them lies in the existing target
        }
    }

    // Into a folder that already holds files of the package: the user is
    // asked; a refusal or a package found damaged on the way changes nothing.
    void importIntoExistingFolder_data()
    {
        // The answer is the button pressed on the question about replacing files. The damaged
        // package gets a Yes as well, to show that leave to replace does not bring in a part of
        // it.
        QTest::addColumn<QString>("package");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("replace") << "sound" << int(QMessageBox::Yes) << "Successfully imported project demo" << true;
        QTest::newRow("keep") << "sound" << int(QMessageBox::No) << "Import cancelled - nothing was changed in" << false;
        QTest::newRow("damaged") << "damaged" << int(QMessageBox::Yes) << "Import failed (package damaged)" << false;
    }
    void importIntoExistingFolder()
    {
        QFETCH(QString, package);
        QFETCH(int, answer);
        QFETCH(QString, log);
        QFETCH(bool, replaced);
        QTemporaryDir work;
        const QString folder = work.filePath("mine");
        // One file shares its name with an entry of the package, the other does not. The first may
        // change only in the "replace" row, the second must keep its content in all three.
        QVERIFY(writeFile(folder + "/demo.zos", "my work"));
        QVERIFY(writeFile(folder + "/notes.txt", "my notes"));
        const QString path = work.filePath("demo.zip");
        QVERIFY(makeZip(path, {manifest(), {"demo.zcpro", "{}"}, {"demo.zos", "theirs"},
                                {"lib/util.zos", QByteArray("blink() { }\n").repeated(20)}}));
        if (package == "damaged") {
            // The last entry's stored bytes no longer match its checksum.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            const QByteArray name("lib/util.zos");
            // Its local header: 30 bytes, then the name and the extra field.
            const int header = bytes.indexOf(name) - 30;
            // The first match of the name belongs to the local header, since the archive's
            // directory comes at the end. The signature check confirms that the 30 bytes were
            // counted correctly before anything is changed.
            QVERIFY(header >= 0 && bytes.mid(header, 4) == QByteArray("PK\x03\x04"));
            // The length of the extra field is stored low byte first. The casts keep bytes above
            // 127 from being taken as negative numbers when the two are joined.
            const int extra = quint8(bytes.at(header + 28)) | quint8(bytes.at(header + 29)) << 8;
            const int data = header + 30 + name.size() + extra;
            // An XOR with a value other than zero is sure to change the byte, whatever it was. The
            // length of the archive stays the same, so the headers still fit.
            bytes[data] = char(bytes.at(data) ^ 0x55);
            // Reading the file left the position at its end. Without going back, the changed bytes
            // would be appended behind the old ones.
            QVERIFY(file.seek(0));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            file.close();
        }
        // The name's folder exists under "Directory", so "Import to" is asked.
        QSettings().setValue("Directory", work.path());
        QVERIFY(QDir().mkpath(work.filePath("demo")));

        DialogRecorder dialogs;
        VyASMWindow window;
        // The queue follows the course of the import: the package, the folder to import to, then
        // the question about replacing. A fourth dialog appears only when the import succeeds and
        // the window tries to open the project.
        answerFile(dialogs, path);
        answerFile(dialogs, folder);
        dialogs.press(answer);
        if (replaced)
            dialogs.press(QMessageBox::Ok); // "{}" is no project the window can open
        child<QAction>(&window, "actionImport_Script")->trigger();
        QCOMPARE(dialogs.records().value(2).title, QStringLiteral("Import Project"));
        const QString question = dialogs.records().value(2).text;
        // The question names what would be lost and no more. lib/util.zos is in the package but
        // not yet in the folder, so it must not be listed.
        QVERIFY2(question.contains(QDir::toNativeSeparators(folder)) && question.contains("demo.zos") &&
                     !question.contains("util.zos") && question.contains("Replace them?"),
                 qPrintable(question));
        const QString text = logText(window);
        QVERIFY2(text.contains(log), qPrintable(text));
        QCOMPARE(text.contains("Successfully imported"), replaced);
        QCOMPARE(readFile(folder + "/demo.zos"), replaced ? QByteArray("theirs") : QByteArray("my work"));
        QCOMPARE(readFile(folder + "/notes.txt"), QByteArray("my notes"));
        // A successful import merges into the folder: new files are added, the shared one is
        // replaced and notes.txt stays. In the other two rows not even the empty lib folder may
        // have been made.
        QCOMPARE(contentsOf(folder), replaced ? QStringList({"demo.zcpro", "demo.zos", "lib", "lib/util.zos", "notes.txt"})
                                              : QStringList({"demo.zos", "notes.txt"}));
        // The pattern keeps paths without a slash, which are the entries directly in the work
        // folder. A temporary folder left beside the target would show up here.
        QCOMPARE(contentsOf(work.path()).filter(QRegularExpression("^[^/]*$")),
                 QStringList({"demo", "demo.zip", "mine"}));
        QCOMPARE(dialogs.unexpectedCount(), 0);
        // An answer still waiting would mean that a dialog the test counted on was not shown.
        QCOMPARE(dialogs.pending(), 0);
    }

    void exportFailures()
    {
        QTemporaryDir work;
        DialogRecorder dialogs;
        VyASMWindow window;
        // Without a project the export stops before it asks for a file name, so no answer is
        // queued and the list of dialogs stays empty.
        child<QAction>(&window, "actionExport_Script")->trigger();
        QVERIFY(logText(window).contains("No active project to export"));
        QCOMPARE(dialogs.records().size(), 0);

        const QString folder = work.filePath("p");
        QVERIFY(writeFile(folder + "/p.zos", "main() { }\n"));
        std::unique_ptr<ZorvProject> made(
            ZorvProject::create(folder + "/p.zos", {}, QStringLiteral("p"), QString(), QString()));
        QVERIFY(made->save());
        auto *project = new ZorvProject;
        QVERIFY(project->load(folder + "/p.zcpro"));
        QVERIFY(child<ZorvProjectWindow>(&window, "projectPage")->setProject(project));

        // The archive cannot be created; a source file vanished before export.
        const QString unwritable = work.filePath("missing/folder/p.zip");
        answerFile(dialogs, unwritable);
        child<QAction>(&window, "actionExport_Script")->trigger();
        // The folder part differs from run to run because it is temporary, so the pattern accepts
        // what stands before the known end of the path.
        QVERIFY2(logText(window).contains(QRegularExpression("Export failed - cannot write to \\S*/missing/folder/p.zip")),
                 qPrintable(logText(window)));
        // Removed after the project was loaded, so the project still lists the file and the export
        // meets the gap when it comes to read it.
        QVERIFY(QFile::remove(folder + "/p.zos"));
        answerFile(dialogs, work.filePath("p.zip"));
        child<QAction>(&window, "actionExport_Script")->trigger();
        QVERIFY(logText(window).contains("Export failed - cannot read source file p.zos"));
        // The window's log keeps the messages of all three attempts, so this one line rules out a
        // false success in each of them.
        QVERIFY(!logText(window).contains("Project p exported"));
        QCOMPARE(dialogs.unexpectedCount(), 0);
    }

    // A project changed and not saved (here a script removed from it) is
    // not exported: its stored project file would list what the package
    // leaves out. Saved, the package's project file lists what it holds.
    void exportOfAnUnsavedProject()
    {
        QTemporaryDir work;
        DialogRecorder dialogs;
        VyASMWindow window;
        const QString folder = work.filePath("p");
        QVERIFY(writeFile(folder + "/p.zos", "main() { }\n"));
        QVERIFY(writeFile(folder + "/b.zos", "var b;\n"));
        std::unique_ptr<ZorvProject> made(ZorvProject::create(folder + "/p.zos", {folder + "/b.zos"},
                                                              QStringLiteral("p"), QString(), QString()));
        QVERIFY(made->save());
        auto *project = new ZorvProject;
        QVERIFY(project->load(folder + "/p.zcpro"));
        QVERIFY(child<ZorvProjectWindow>(&window, "projectPage")->setProject(project));
        // The change is made in memory only, while the stored p.zcpro still lists b.zos. This
        // difference is what the export has to refuse.
        QVERIFY(project->removeFiles(QStringLiteral("b.zos")));

        const QString package = work.filePath("p.zip");
        answerFile(dialogs, package);
        child<QAction>(&window, "actionExport_Script")->trigger();
        QVERIFY2(logText(window).contains("Export failed - project p has changes that are not saved; save it first"),
                 qPrintable(logText(window)));
        QVERIFY(!QFile::exists(package));
        QCOMPARE(dialogs.pending(), 1); // no file dialog was shown

        // After saving, the second export uses the answer that is still in the queue from the
        // first attempt, so no new one is added here.
        QVERIFY(child<ZorvProjectWindow>(&window, "projectPage")->saveProject());
        child<QAction>(&window, "actionExport_Script")->trigger();
        QVERIFY2(logText(window).contains("Project p exported"), qPrintable(logText(window)));
        QuaZip zip(package);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QStringList entries = zip.getFileNameList();
        // The order of entries is tested in roundTrip(); here only their set matters, so the list
        // is sorted.
        entries.sort();
        QCOMPARE(entries, QStringList({".manifest", "p.zcpro", "p.zos"}));
        // The archive is placed on the entry first, because the QuaZipFile made from it reads
        // whichever entry is current.
        QVERIFY(zip.setCurrentFile(QStringLiteral("p.zcpro")));
        QuaZipFile stored(&zip);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QJsonArray files = QJsonDocument::fromJson(stored.readAll()).object().value("files").toArray();
        // The project file inside the package is read, not the one on disk: it must list p.zos
        // alone, in step with the entries the package holds.
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.at(0).toObject().value("name").toString(), QStringLiteral("p.zos"));
        QCOMPARE(dialogs.unexpectedCount(), 0);
    }

    // Without "Directory" the import goes where the preferences show the
    // default: the Documents folder, or home while there is none.
    void importWithoutDirectorySetting()
    {
        QTemporaryDir work;
        const QString package = work.filePath("demo.zip");
        QVERIFY(makeZip(package, {manifest(), {"demo.zcpro", "{}"}}));
        // Both conditions are checked before the import. A "Directory" left in the settings, or a
        // Documents folder that exists, would lead the import elsewhere and the fallback to the
        // home folder would not be tested.
        QVERIFY(!QSettings().contains("Directory"));
        const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
        QVERIFY(!documents.isEmpty() && !QFileInfo::exists(documents));
        DialogRecorder dialogs;
        VyASMWindow window;
        answerFile(dialogs, package);
        dialogs.press(QMessageBox::Ok); // "{}" is no project the window can open
        child<QAction>(&window, "actionImport_Script")->trigger();
        QVERIFY2(logText(window).contains("Successfully imported project demo"), qPrintable(logText(window)));
        QVERIFY(QFile::exists(QDir::home().filePath("demo/demo.zcpro")));
        // The import must not create the Documents folder on its way to the home folder.
        QVERIFY(!QFileInfo::exists(documents));
        QCOMPARE(dialogs.unexpectedCount(), 0);
    }

    // Through the window: a hostile package logs the refusal and writes nothing.
    void hostileImportInWindow()
    {
        QTemporaryDir work;
        const QString base = work.filePath("projects");
        QVERIFY(QDir().mkpath(base));
        QSettings().setValue("Directory", base);
        const QString package = work.filePath("hostile.zip");
        // The bad entry comes last and climbs two levels. From projects/demo it would land
        // directly in the work folder, whose content is compared below.
        QVERIFY(makeZip(package, {manifest(), {"demo.zcpro", "{}"}, {"../../evil.zos", "pwned"}}));
        DialogRecorder dialogs;
        VyASMWindow window;
        answerFile(dialogs, package);
        child<QAction>(&window, "actionImport_Script")->trigger();
        QVERIFY2(logText(window).contains("Import refused - entry ../../evil.zos would be written outside"),
                 qPrintable(logText(window)));
        QVERIFY(!logText(window).contains("Successfully imported"));
        // No folder is left behind, so the corrected package can take the name.
        QCOMPARE(contentsOf(work.path()), QStringList({"hostile.zip", "projects"}));
        // Nor the missing folders of "Directory".
        QSettings().setValue("Directory", work.filePath("missing/projects"));
        answerFile(dialogs, package);
        child<QAction>(&window, "actionImport_Script")->trigger();
        // The log runs on across imports, so the second refusal is recognised by the count. A
        // plain contains() would already be satisfied by the first.
        QCOMPARE(logText(window).count("Import refused - entry ../../evil.zos"), 2);
        QCOMPARE(contentsOf(work.path()), QStringList({"hostile.zip", "projects"}));
        QSettings().setValue("Directory", base);

        // A name that is no plain folder name leads to the "Import to" dialog.
        QVERIFY(makeZip(package, {manifest(QStringLiteral("../up")), {"demo.zcpro", "{}"}}));
        answerFile(dialogs, package);
        // The package is imported straight into the chosen folder, with no subfolder for its name,
        // so demo.zcpro is expected directly below base.
        answerFile(dialogs, base);
        dialogs.press(QMessageBox::Ok); // "{}" is no project the window can open
        child<QAction>(&window, "actionImport_Script")->trigger();
        // The last two dialogs are looked at from the end because the refused imports before them
        // have added records of their own.
        QCOMPARE(dialogs.records().value(dialogs.records().size() - 2).title, QStringLiteral("Import to"));
        QCOMPARE(dialogs.records().last().title, QStringLiteral("Open Project"));
        QVERIFY(QFile::exists(base + "/demo.zcpro"));
        // The odd name still appears in the message as the package gives it, but it takes no part
        // in forming the target path.
        QVERIFY(logText(window).contains("Successfully imported project ../up"));
        QCOMPARE(dialogs.unexpectedCount(), 0);
    }
};

// Supplies main() with an application object, which the windows and dialogs need. The moc output
// is included below because the test class is declared in this source file.
QTEST_MAIN(PackagesTest)
#include "tst_packages.moc"
