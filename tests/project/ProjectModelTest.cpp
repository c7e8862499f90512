// The project model and its .zcpro file: exact format, load errors in order,
// the modified rule, paths, defines and the board support package copy.
#include "ProjectTestSupport.h"
#include "ZorvProjectResources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

// Answers load()'s questions about missing files from a list, and keeps
// what it was asked.
class ScriptedResolver : public QObject
{
    Q_OBJECT

public:
    // Consumed from the front, one answer per question, so their order must match the order in
    // which load() meets the missing files.
    QList<ZorvProject::MissingFile> answers;
    // One text per question, such as "a.zos at <folder>/p/a.zos". Tests compare the whole list, so
    // both the number and the order of the questions count.
    QStringList asked;

    // The tests hand this object to setResolver() together with the method name as the string
    // "resolve". It is therefore found through Qt's meta-object system, which needs Q_INVOKABLE
    // here, Q_OBJECT above and the .moc include at the end of the file. Renaming the method or
    // changing its parameters still compiles and shows up when the tests run.
    Q_INVOKABLE ZorvProject::MissingFile resolve(const QString &item, const QString &absolutePath)
    {
        asked << item + " at " + absolutePath;
        // With no answers left a default-constructed one goes back, where takeFirst() on an empty
        // list would be invalid. An unexpected extra question then shows in the asked list instead
        // of stopping the test program.
        return answers.isEmpty() ? ZorvProject::MissingFile() : answers.takeFirst();
    }
};

namespace {

// Returns the stored expected file as raw bytes. A file that cannot be opened gives an empty
// array, so a missing golden file appears as a failed comparison with the written text. The data
// folder macro must be a string literal, as it is joined with "/" at compile time.
QByteArray golden(const QString &name)
{
    QFile file(QStringLiteral(ZORV_PROJECT_TEST_DATA "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes a path beginning with ":", which Qt looks up among the resources built into the program.
// The fixture's SetUp() has to run first so that they are registered.
QByteArray resource(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the indented form, with object keys in sorted order whatever order they were inserted in.
// The same object therefore gives the same bytes, which lets tests compare a file with what they
// stored earlier.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

// Builds one element of the "files" array. The "flags" key is present even for a plain script:
// entry("util.zos", "more") gives name "util.zos", path "more" and an empty array. Tests compare
// whole objects, so an entry made by addFiles() must have exactly these three keys.
QJsonObject entry(const QString &name, const QString &path = QString(), bool main = false)
{
    return QJsonObject{{"name", name}, {"path", path}, {"flags", main ? QJsonArray{"main"} : QJsonArray()}};
}

// GoogleTest builds a new fixture object for each test, so files that one test puts in its folder
// are not there for the next.
class ProjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override { zorvProjectInitResources(); }
    ProjectFolder folder;
};

// Follows a project from create() through save() and load() to a second save(), and compares the
// file with the golden one both times. A change of key order, indentation or final newline in the
// format fails here.
TEST_F(ProjectModelTest, NewProjectIsWrittenExactlyAndReadsBack)
{
    ASSERT_TRUE(folder.write("main.zos", "var main() { return 1; }\n"));
    // create() returns a plain pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<ZorvProject> project(
        ZorvProject::create(folder.path("main.zos"), {}, "Blinky", QString(), "sys://Emulator.zbsp"));
    EXPECT_TRUE(project->isModified());
    // Before the first save the path comes from the script, main.zos giving main.zcpro beside it.
    // The project name "Blinky" plays no part in it.
    EXPECT_EQ(project->filePath(), folder.path("main.zcpro"));
    ASSERT_TRUE(project->save(folder.path("Blinky.zcpro")));
    EXPECT_FALSE(project->isModified());
    EXPECT_EQ(folder.read("Blinky.zcpro"), golden("Blinky.zcpro"));
    EXPECT_EQ(folder.read("Emulator.zbsp"), resource(":/data/bsp/Emulator.zbsp"));

    ZorvProject again;
    ASSERT_TRUE(again.load(folder.path("Blinky.zcpro")));
    EXPECT_EQ(again.mainPath(), "main.zos");
    EXPECT_EQ(again.mainFilePath(), folder.path("main.zos"));
    EXPECT_EQ(again.items(), QStringList({"main.zos", "Emulator.zbsp"}));
    // Saving without a path goes back to the file that was loaded. Its bytes must not change, so
    // loading has to keep everything that saving needs.
    ASSERT_TRUE(again.save());
    EXPECT_EQ(folder.read("Blinky.zcpro"), golden("Blinky.zcpro"));

    // Without a package there is no "bsp" key; a missing name takes the script's.
    std::unique_ptr<ZorvProject> plain(ZorvProject::create(folder.path("main.zos"), {}, QString(), "me", QString()));
    // The name falls back to the script's file name without its suffix, and the output follows
    // with "main.zcs".
    EXPECT_EQ(plain->name(), "main");
    EXPECT_EQ(plain->output(), "main.zcs");
    EXPECT_FALSE(plain->value("bsp").isString());
}

TEST_F(ProjectModelTest, UnknownKeysSurviveAndKeysAreWrittenInOrder)
{
    ASSERT_TRUE(folder.write("a.zos", ""));
    // The keys are out of order on purpose, at the top level, in the file entry and inside "zeta",
    // and "zeta", "Alpha" and "extra" stand for keys that the model has to carry along untouched.
    ASSERT_TRUE(folder.write("p.zcpro", R"({"zeta": {"b": [1, 2], "a": null}, "files": [
        {"name": "a.zos", "path": "", "flags": ["main"], "extra": true}], "Alpha": "x", "name": "p"})"));
    ZorvProject project;
    ASSERT_TRUE(project.load(folder.path("p.zcpro")));
    // Adds a key the file did not have, so the test also shows that a new key is sorted in among
    // the old ones.
    project.setAuthor("someone");
    ASSERT_TRUE(project.save());
    // Upper case sorts before lower case, so "Alpha" comes ahead of "author". Sorting reaches
    // nested objects, where "a" now precedes "b", but array elements stay in place. Apart from
    // "author" no key is added: saving does not fill in defaults that the file lacked.
    const QByteArray expected = "{\n"
                                "    \"Alpha\": \"x\",\n"
                                "    \"author\": \"someone\",\n"
                                "    \"files\": [\n"
                                "        {\n"
                                "            \"extra\": true,\n"
                                "            \"flags\": [\n"
                                "                \"main\"\n"
                                "            ],\n"
                                "            \"name\": \"a.zos\",\n"
                                "            \"path\": \"\"\n"
                                "        }\n"
                                "    ],\n"
                                "    \"name\": \"p\",\n"
                                "    \"zeta\": {\n"
                                "        \"a\": null,\n"
                                "        \"b\": [\n"
                                "            1,\n"
                                "            2\n"
                                "        ]\n"
                                "    }\n"
                                "}\n";
    EXPECT_EQ(folder.read("p.zcpro"), expected);
}

// Feeds load() one bad document after another and expects exactly one error for each, which shows
// that it stops at the first problem. The two scripts written first exist so that cases about
// later checks get past the test for missing files.
TEST_F(ProjectModelTest, LoadErrorsInOrder)
{
    ASSERT_TRUE(folder.write("main.zos", ""));
    ASSERT_TRUE(folder.write("sub/lib.zos", ""));
    // A valid main entry, used where the fault lies elsewhere, so that the missing "main" is not
    // what gets reported.
    const QJsonObject mainEntry = entry("main.zos", "", true);
    // The error is compared as a beginning only, because the text for broken JSON goes on with the
    // parser's own reason. In the case "name with a path" the file does not exist either, yet the
    // message is about the project directory: that check comes before the one for existence.
    const struct {
        const char *what;
        QByteArray content;
        QString error;
    } cases[] = {
        {"not JSON", "{\"files\": [", "Project file is corrupted: "},
        {"not an object", "[1, 2]", "Project file is invalid"},
        {"entry not an object", json({{"files", QJsonArray{mainEntry, 5}}}),
         "Project file is corrupted: file entry is not an object"},
        {"missing file", json({{"files", QJsonArray{mainEntry, entry("gone.zos", "sub")}}}),
         "File sub/gone.zos does not exist"},
        {"two mains", json({{"files", QJsonArray{mainEntry, entry("lib.zos", "sub", true)}}}),
         "Project file is corrupted: more than one \"main\" file entry"},
        {"no main", json({{"files", QJsonArray{entry("main.zos")}}}), "Invalid project - \"main\" file is missing"},
        {"no files", json({{"name", "x"}}), "Invalid project - \"main\" file is missing"},
        {"empty files", json({{"files", QJsonArray()}}), "Invalid project - \"main\" file is missing"},
        {"name with a path", json({{"files", QJsonArray{entry("../x.zos", "", true)}}}),
         "Project file refers to ../x.zos outside the project directory"},
        {"package outside", json({{"files", QJsonArray{mainEntry}}, {"bsp", "../../etc/passwd"}}),
         "Project file refers to ../../etc/passwd outside the project directory"},
        {"document outside", json({{"files", QJsonArray{mainEntry}},
                                   {"misc", QJsonArray{QJsonObject{{"type", "schematic"}, {"name", "../x.svg"}}}}}),
         "Project file refers to ../x.svg outside the project directory"},
        // Qt reads a leading ':' as a resource path, never a file in the folder.
        {"package as a resource path", json({{"files", QJsonArray{mainEntry}}, {"bsp", ":o"}}),
         "Project file refers to :o outside the project directory"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(folder.write("bad.zcpro", c.content));
        ZorvProject project;
        // Marks the project as modified before loading, so that a cleared flag can be told from
        // one that was never set.
        project.setName("changed");
        ErrorLog errors(&project);
        // Created after setName(), so the signal from that change is not counted.
        QSignalSpy modified(&project, &ZorvProject::modified);
        EXPECT_FALSE(project.load(folder.path("bad.zcpro"))) << c.what;
        // An assertion that ends the test, because first() below needs a non-empty list.
        ASSERT_EQ(errors.texts().size(), 1) << c.what << errors.texts().join("|").toStdString();
        EXPECT_TRUE(errors.texts().first().startsWith(c.error)) << c.what << errors.texts().first().toStdString();
        // A failed load must not leave the bad file as the project's path, or a later save()
        // without a path would write over it.
        EXPECT_TRUE(project.filePath().isEmpty()) << c.what;
        // A document that was taken over clears the flag, even when a later check fails.
        const bool takenOver = QByteArray(c.what) != "not JSON" && QByteArray(c.what) != "not an object";
        EXPECT_EQ(project.isModified(), !takenOver) << c.what;
        // The single signal reports the flag going from set to clear. When the document was
        // rejected before being taken over, the flag stays set and nothing is emitted.
        EXPECT_EQ(modified.size(), takenOver ? 1 : 0) << c.what;
    }

    ZorvProject project;
    ErrorLog errors(&project);
    EXPECT_FALSE(project.load(folder.path("none.zcpro")));
    EXPECT_EQ(errors.texts(), QStringList{"Cannot read " + folder.path("none.zcpro") + ": No such file or directory"});
}

// The modified() signal marks a change of state, not each setter call. Four setters after a save
// give one signal with true, the next save gives one with false, and two more setters give one
// with true: three signals in total.
TEST_F(ProjectModelTest, ModifiedRule)
{
    ASSERT_TRUE(folder.write("main.zos", ""));
    std::unique_ptr<ZorvProject> project(ZorvProject::create(folder.path("main.zos"), {}, "p", "", ""));
    ASSERT_TRUE(project->save(folder.path("p.zcpro")));
    // The spy starts after the first save, when the project is unmodified, so the first recorded
    // signal belongs to setName().
    QSignalSpy modified(project.get(), &ZorvProject::modified);
    project->setName("p"); // the same value still marks the project
    project->setFlag(QLatin1String("debug"), true);
    // Setting a flag twice must not list it twice; "flags" is checked below to hold a single
    // "debug".
    project->setFlag(QLatin1String("debug"), true);
    project->setValue("optimize", "1");
    EXPECT_TRUE(project->isModified());
    EXPECT_TRUE(project->debug());
    EXPECT_EQ(project->value("flags").toArray(), QJsonArray{"debug"});
    ASSERT_TRUE(project->save());
    // setDebug() works on the same "flags" array as setFlag(): clearing it removes "debug" and
    // leaves an empty array. The second call finds nothing to remove and adds no signal.
    project->setDebug(false);
    project->setDebug(false);
    ASSERT_EQ(modified.size(), 3);
    EXPECT_EQ(modified.at(0).at(0).toBool(), true);
    EXPECT_EQ(modified.at(1).at(0).toBool(), false);
    EXPECT_EQ(modified.at(2).at(0).toBool(), true);
    EXPECT_EQ(project->value("flags").toArray(), QJsonArray());
    // Writing an item is not a change of the project file.
    ASSERT_TRUE(project->save());
    // The project was saved just before, so a flag set here could come only from writeItem().
    EXPECT_TRUE(project->writeItem("main.zos", "var main() { return 2; }"));
    EXPECT_FALSE(project->isModified());
    EXPECT_EQ(folder.read("main.zos"), "var main() { return 2; }");
}

TEST_F(ProjectModelTest, Defines)
{
    // The text is split at the first "=", so "C=a=b" keeps "a=b" as its value, and blanks around
    // both parts are cut off. Without "=" the value is "1", while "B=" gives an empty value. In
    // "=5" nothing stands before the sign, so the whole text becomes the name, with value "1".
    const struct {
        const char *text, *name, *value;
    } cases[] = {
        {"X", "X", "1"}, {" A = 5 ", "A", "5"}, {"=5", "=5", "1"}, {"B=", "B", ""}, {"C=a=b", "C", "a=b"},
    };
    for (const auto &c : cases) {
        const ZorvProject::Define define = ZorvProject::splitDefine(c.text);
        EXPECT_EQ(define.first, c.name) << c.text;
        EXPECT_EQ(define.second, c.value) << c.text;
    }
    ZorvProject project;
    // The empty entry is dropped, and "B" stays as written for now.
    project.setDefines(QStringList{"A=1", "", "B"});
    EXPECT_EQ(project.defineList(), QStringList({"A=1", "B"}));
    // setDefine() replaces a define of the same name in its place and appends a new one. It also
    // writes the list back in split form, which is why "B" reads "B=1" afterwards and "C = 3"
    // loses its blanks.
    project.setDefine("A=2");
    project.setDefine("C = 3");
    EXPECT_EQ(project.defineList(), QStringList({"A=2", "B=1", "C=3"}));
    // Only the name counts for removal. The value given here differs from the stored "1", and B
    // still goes.
    project.removeDefine("B=anything");
    EXPECT_EQ(project.defines(), (QList<ZorvProject::Define>{{"A", "2"}, {"C", "3"}}));
}

TEST_F(ProjectModelTest, FilesAndPaths)
{
    ASSERT_TRUE(folder.write("app/sub/main.zos", ""));
    ASSERT_TRUE(folder.write("app/lib.zos", ""));
    ASSERT_TRUE(folder.write("app/more/util.zos", ""));
    ASSERT_TRUE(folder.write("other/far.zos", ""));
    ZorvProject project;
    ErrorLog errors(&project);
    // Entries are stored relative to the folder of the project file, so nothing can be added until
    // the project has a path. The save() that follows supplies it, and the same call then
    // succeeds.
    EXPECT_FALSE(project.addFiles(folder.path("app/lib.zos")));
    ASSERT_TRUE(project.save(folder.path("app/p.zcpro")));
    EXPECT_TRUE(project.addFiles(folder.path("app/lib.zos")));
    // The main script in a sub-folder keeps its folder in the main path.
    EXPECT_TRUE(project.addFiles(folder.path("app/sub/main.zos"), true));
    EXPECT_EQ(project.mainPath(), "sub/main.zos");
    EXPECT_EQ(project.mainFilePath(), folder.path("app/sub/main.zos"));
    // A relative path is taken from the project folder, here "app". The call returns true although
    // the request for a main script is not met; the entry simply gets no "main" flag, as the
    // comparison of the stored entries shows.
    EXPECT_TRUE(project.addFiles("more/util.zos", true)); // a second main is a plain file
    // The absolute path is recognised as the stored "lib.zos", so a file cannot be listed twice
    // under two spellings.
    EXPECT_FALSE(project.addFiles(folder.path("app/lib.zos")));
    // A file in a sibling folder is kept with ".." steps, and stays out of packages.
    EXPECT_TRUE(project.addFiles(folder.path("other/far.zos")));
    EXPECT_EQ(errors.texts(),
              QStringList({"Cannot add files - project location is not specified",
                           "Cannot add file " + folder.path("app/lib.zos") + " - already exists"}));
    const QJsonArray files = project.value("files").toArray();
    // Must hold before the at() calls below, which need valid indexes.
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(files.at(0).toObject(), entry("lib.zos"));
    EXPECT_EQ(files.at(1).toObject(), entry("main.zos", "sub", true));
    EXPECT_EQ(files.at(2).toObject(), entry("util.zos", "more"));
    EXPECT_EQ(files.at(3).toObject(), entry("far.zos", "../other"));
    // The main script comes first here, although "files" holds it second, after lib.zos. The
    // others keep their stored order.
    EXPECT_EQ(project.items(), QStringList({"sub/main.zos", "lib.zos", "more/util.zos", "../other/far.zos"}));
    // Despite the name, the result holds the folders of the scripts, not the scripts themselves.
    EXPECT_EQ(project.absoluteFiles(), QStringList({folder.path("app"), folder.path("app/sub"), folder.path("app/more"),
                                                    folder.path("other")}));
    // Just the file names, with the sub-folders left off.
    EXPECT_EQ(project.packageFiles(), QStringList({"lib.zos", "main.zos", "util.zos"}));
    EXPECT_EQ(project.fileCount(), 4);
    EXPECT_EQ(project.relativePath(folder.path("other/far.zos")), "../other/far.zos");
    // The path is cleaned as text: "b/.." cancels out and "." disappears. No folder "a" exists in
    // this test, so nothing depends on the disk.
    EXPECT_EQ(project.relativePath("a/./b/../c.zos"), "a/c.zos");
    EXPECT_EQ(project.absolutePath("lib.zos"), folder.path("app/lib.zos"));
    EXPECT_EQ(project.absolutePath("/x/y"), "/x/y");
    // An empty path stays empty and does not turn into the project folder.
    EXPECT_EQ(project.absolutePath(""), "");

    // The saved project loads again with the same main script (and the sibling file).
    ASSERT_TRUE(project.save());
    ZorvProject again;
    // Steps such as "../other" are accepted in the "path" of a script entry, whereas
    // LoadErrorsInOrder shows a "name" of "../x.zos" being refused.
    ASSERT_TRUE(again.load(folder.path("app/p.zcpro")));
    EXPECT_EQ(again.mainFilePath(), folder.path("app/sub/main.zos"));

    EXPECT_EQ(again.fileCount(), 4);

    // The main script stays: without it the project could never be opened again.
    EXPECT_FALSE(project.removeFiles("sub/main.zos"));
    EXPECT_EQ(project.fileCount(), 4);
    EXPECT_EQ(errors.texts().last(), "Cannot remove file sub/main.zos - it is the main script of the project");
    EXPECT_EQ(project.mainPath(), "sub/main.zos");
}

// Checks isInsideProject() on its own, then load(), which must follow the same rule for documents
// named in the project file.
TEST_F(ProjectModelTest, InsideTheProjectFolder)
{
    // A project in "proj", a sibling folder whose name begins the same, and a
    // link in the project to a folder elsewhere.
    ASSERT_TRUE(folder.write("proj/main.zos", ""));
    // A plain comparison of leading characters would take "proj-x" for a part of "proj". The test
    // must end at a folder boundary.
    ASSERT_TRUE(folder.write("proj-x/file.svg", ""));
    ASSERT_TRUE(folder.write("elsewhere/doc.svg", ""));
    ASSERT_TRUE(QFile::link(folder.path("elsewhere"), folder.path("proj/linked")));
    std::unique_ptr<ZorvProject> project(ZorvProject::create(folder.path("proj/main.zos"), {}, "p", "", ""));
    ASSERT_TRUE(project->save(folder.path("proj/p.zcpro")));

    // Relative paths start at the project folder, and ".." steps are worked out before the
    // comparison. "../proj/main.zos" leaves and comes back, so it is inside. In
    // "sub/../../proj-x/file.svg" the first ".." cancels "sub" and the second leaves the project,
    // so it is outside.
    const struct {
        QString path;
        bool inside;
    } cases[] = {
        {".", true},
        {folder.path("proj"), true},
        {folder.path("proj") + "/", true},
        {"main.zos", true},
        {"sub/../main.zos", true},
        {"../proj/main.zos", true},
        {folder.path("proj/main.zos"), true},
        {"../proj-x/file.svg", false},
        {folder.path("proj-x/file.svg"), false},
        {"../proj-x", false},
        {"..", false},
        {"sub/../../proj-x/file.svg", false},
        // Links are the user's own: a path named inside stays inside, where
        // the link leads is not looked at (an exported package resolves them).
        {"linked/doc.svg", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(project->isInsideProject(c.path), c.inside) << c.path.toStdString();

    // A project file that names a document in the sibling folder is refused;
    // one through the link opens.
    for (const QString &document : {QString("../proj-x/file.svg"), QString("linked/doc.svg")}) {
        // Starts from the file that save() wrote and adds one document, so the outcome of the load
        // depends on that document alone.
        QJsonObject object = QJsonDocument::fromJson(folder.read("proj/p.zcpro")).object();
        object.insert("misc", QJsonArray{QJsonObject{{"type", "schematic"}, {"name", document}}});
        ASSERT_TRUE(folder.write("proj/q.zcpro", json(object)));
        ZorvProject loaded;
        ErrorLog errors(&loaded);
        const bool outside = document.startsWith("..");
        EXPECT_EQ(loaded.load(folder.path("proj/q.zcpro")), !outside) << document.toStdString();
        EXPECT_EQ(errors.texts(), outside ? QStringList{"Project file refers to " + document +
                                                        " outside the project directory"}
                                          : QStringList())
            << document.toStdString();
    }
}

// Walks setBsp() through its outcomes on one project. After a refusal bsp() must still give the
// previous package, so the expected values depend on the order of the steps, and so does the index
// into the error list.
TEST_F(ProjectModelTest, BoardPackageCopies)
{
    ASSERT_TRUE(folder.write("p/main.zos", ""));
    ASSERT_TRUE(folder.write("elsewhere/Board.zbsp", "<outside/>"));
    ASSERT_TRUE(folder.write("p/Board.zbsp", "<inside/>"));
    // The project is never saved before the packages are chosen. The path that create() derives
    // from the script already tells setBsp() which folder to copy into.
    std::unique_ptr<ZorvProject> project(ZorvProject::create(folder.path("p/main.zos"), {}, "p", "", ""));
    ErrorLog errors(&project.operator*());
    EXPECT_EQ(ZorvProject::systemBsps(), QStringList({"sys://Emulator.zbsp", "sys://STM32F0.zbsp"}));

    project->setBsp("sys://STM32F0.zbsp");
    EXPECT_EQ(project->bsp(), "STM32F0.zbsp");
    EXPECT_EQ(folder.read("p/STM32F0.zbsp"), resource(":/data/bsp/STM32F0.zbsp"));
    project->setBsp("sys://STM32F0.zbsp"); // the same content again: accepted
    EXPECT_TRUE(errors.texts().isEmpty());

    // An edited copy of a built-in package stays, and the choice is refused.
    ASSERT_TRUE(folder.write("p/Emulator.zbsp", "<edited/>"));
    project->setBsp("sys://Emulator.zbsp");
    EXPECT_EQ(folder.read("p/Emulator.zbsp"), "<edited/>");
    EXPECT_EQ(project->bsp(), "STM32F0.zbsp");
    EXPECT_EQ(errors.texts().size(), 1);

    // A package outside the project is copied in, but never over a file:
    // that is refused and told (Configure asks instead).
    project->setBsp(folder.path("elsewhere/Board.zbsp"));
    EXPECT_EQ(project->bsp(), "STM32F0.zbsp");
    EXPECT_EQ(folder.read("p/Board.zbsp"), "<inside/>");
    // value(1) is the second error, after the one for the edited copy. It gives an empty text if
    // there is none, so the comparison fails without an invalid access.
    EXPECT_EQ(errors.texts().value(1),
              "Cannot replace " + folder.path("p/Board.zbsp") +
                  " - the project directory holds a different file of that name");
    // One inside the project is stored by its name, so the project can move.
    project->setBsp(folder.path("p/Board.zbsp"));
    EXPECT_EQ(project->bsp(), "Board.zbsp");
    // A built-in name that does not exist leaves the earlier package in place.
    project->setBsp("sys://Missing.zbsp");
    EXPECT_EQ(project->bsp(), "Board.zbsp");
    EXPECT_EQ(project->miscNames(), QStringList{"Board.zbsp"});
    ASSERT_TRUE(project->save(folder.path("p/p.zcpro")));
    ZorvProject again;
    EXPECT_TRUE(again.load(folder.path("p/p.zcpro")));
    EXPECT_EQ(again.items().last(), "Board.zbsp");
}

// Older project files name a package chosen inside the project by its
// absolute path. Moved to another folder, the project still opens: the path
// is taken in the project directory by its longest tail found there.
TEST_F(ProjectModelTest, MovedProjectOpens)
{
    // This folder is never created, so absolute paths into it cannot be found and have to be
    // mapped to the new place.
    const QString old = folder.path("old/p");
    // For "old/p/sub/Board.zbsp" the new folder holds both "sub/Board.zbsp" and "Board.zbsp"; the
    // longer tail wins, which keeps the right one of two equal names. For "Gone.zbsp" no tail is
    // found: the bare name is kept, a warning is given and the project still opens. The path with
    // backslashes has to be split at them as well.
    const struct {
        const char *what;
        QString bsp;
        QString schematic;
        QString bspAfter;
        QString schematicAfter;
        bool warned;
    } cases[] = {
        {"names of the old folder", old + "/Board.zbsp", old + "/docs/Board.svg", "Board.zbsp", "docs/Board.svg", false},
        {"another machine's form", "C:\\Users\\a\\p\\Board.zbsp", QString(), "Board.zbsp", QString(), false},
        {"the same name twice", old + "/sub/Board.zbsp", QString(), "sub/Board.zbsp", QString(), false},
        {"not moved along", old + "/Gone.zbsp", QString(), "Gone.zbsp", QString(), true},
        {"already relative", "Board.zbsp", "docs/Board.svg", "Board.zbsp", "docs/Board.svg", false},
    };
    for (const auto &c : cases) {
        // Each case starts from a new folder, so the project file saved by the case before is
        // gone. A folder that does not exist yet, as in the first round, counts as removed.
        ASSERT_TRUE(QDir(folder.path("new")).removeRecursively());
        ASSERT_TRUE(folder.write("new/p/main.zos", ""));
        ASSERT_TRUE(folder.write("new/p/Board.zbsp", "<top/>"));
        ASSERT_TRUE(folder.write("new/p/sub/Board.zbsp", "<sub/>"));
        ASSERT_TRUE(folder.write("new/p/docs/Board.svg", "<svg/>"));
        QJsonObject document{{"files", QJsonArray{entry("main.zos", "", true)}}, {"bsp", c.bsp}};
        // Without a schematic the "misc" key is left out altogether, and schematic() is expected
        // to be empty.
        if (!c.schematic.isEmpty())
            document.insert("misc", QJsonArray{QJsonObject{{"type", "schematic"}, {"name", c.schematic}}});
        ASSERT_TRUE(folder.write("new/p/p.zcpro", json(document)));
        ZorvProject project;
        ErrorLog errors(&project);
        ASSERT_TRUE(project.load(folder.path("new/p/p.zcpro"))) << c.what << errors.texts().join("|").toStdString();
        EXPECT_EQ(project.bsp(), c.bspAfter) << c.what;
        EXPECT_EQ(project.schematic(), c.schematicAfter) << c.what;
        EXPECT_EQ(errors.texts().size(), c.warned ? 1 : 0) << c.what;
        if (c.warned) {
            EXPECT_TRUE(errors.texts().first().contains("not in the project directory")) << c.what;
        }
        // A path of another folder is written back relative at the next save.
        EXPECT_EQ(project.isModified(), c.bsp != c.bspAfter) << c.what;
        ASSERT_TRUE(project.save());
        EXPECT_TRUE(folder.read("new/p/p.zcpro").contains("\"bsp\": \"" + c.bspAfter.toUtf8() + "\"")) << c.what;
    }
}

// A listed script that is gone is left to the resolver: found elsewhere, its
// entry is rewritten; dropped, the entry goes; otherwise the load fails. The
// project file on disk is never touched, and the main script is never asked
// about.
TEST_F(ProjectModelTest, MissingFilesAskTheResolver)
{
    ASSERT_TRUE(folder.write("p/main.zos", ""));
    ASSERT_TRUE(folder.write("p/sub/b.zos", ""));
    ASSERT_TRUE(folder.write("p/moved.zos", ""));
    ASSERT_TRUE(folder.write("other/a2.zos", ""));
    // The extra key shows later whether a located file gets a changed entry or a completely new
    // one.
    QJsonObject kept = entry("a.zos");
    kept.insert("extra", 7);
    // Kept as bytes, because each case checks afterwards that load() has left the file on disk
    // exactly like this.
    const QByteArray stored =
        json({{"name", "p"}, {"files", QJsonArray{entry("main.zos", "", true), kept, entry("b.zos", "sub")}}});
    ASSERT_TRUE(folder.write("p/p.zcpro", stored));
    using Answer = ZorvProject::MissingFile;
    // A FIFO to be offered as the located file. encodeName() turns the Qt path into the byte form
    // that the system call takes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path("p/pipe.zos")).constData(), 0600), 0);
    const QString asked = "a.zos at " + folder.path("p/a.zos");
    // The missing file is reported even when the resolver then settles it, so successful cases end
    // with that error as well. When a located file cannot be accepted, the reason for that is the
    // last error and the load fails.
    const struct {
        const char *what;
        Answer answer;
        bool loads;
        QStringList items;
        QString lastError;
    } cases[] = {
        {"given up", {Answer::GiveUp, QString()}, false, {}, "File a.zos does not exist"},
        {"dropped", {Answer::Drop, QString()}, true, {"main.zos", "sub/b.zos"}, "File a.zos does not exist"},
        {"found beside the project", {Answer::Locate, folder.path("other/a2.zos")}, true,
         {"main.zos", "../other/a2.zos", "sub/b.zos"}, "File a.zos does not exist"},
        {"found in the project folder", {Answer::Locate, folder.path("p/moved.zos")}, true,
         {"main.zos", "moved.zos", "sub/b.zos"}, "File a.zos does not exist"},
        {"found nowhere", {Answer::Locate, folder.path("p/none.zos")}, false, {},
         "Cannot read " + folder.path("p/none.zos") + ": No such file or directory"},
        {"a folder", {Answer::Locate, folder.path("p/sub")}, false, {},
         "Cannot read " + folder.path("p/sub") + ": it is a folder"},
        {"a FIFO", {Answer::Locate, folder.path("p/pipe.zos")}, false, {},
         "Cannot read " + folder.path("p/pipe.zos") + ": it is not a regular file"},
        {"a file listed already", {Answer::Locate, folder.path("p/sub/b.zos")}, false, {},
         "Cannot add file " + folder.path("p/sub/b.zos") + " - already exists"},
    };
    for (const auto &c : cases) {
        ZorvProject project;
        ScriptedResolver resolver;
        resolver.answers << c.answer;
        project.setResolver(&resolver, "resolve");
        ErrorLog errors(&project);
        QSignalSpy modified(&project, &ZorvProject::modified);
        EXPECT_EQ(project.load(folder.path("p/p.zcpro")), c.loads) << c.what;
        // One question only: a location that turns out to be unusable is not followed by a second
        // one.
        EXPECT_EQ(resolver.asked, QStringList{asked}) << c.what;
        EXPECT_EQ(errors.texts().last(), c.lastError) << c.what << errors.texts().join("|").toStdString();
        EXPECT_EQ(folder.read("p/p.zcpro"), stored) << c.what;
        if (!c.loads)
            continue;
        EXPECT_EQ(project.items(), c.items) << c.what;
        EXPECT_EQ(project.mainPath(), "main.zos") << c.what;
        // The answer changes the list in memory while the file keeps the old one, so the project
        // has to count as modified until it is saved.
        EXPECT_TRUE(project.isModified()) << c.what;
        EXPECT_EQ(modified.size(), 1) << c.what;
        // A located file keeps the rest of its entry.
        if (c.answer.action == Answer::Locate) {
            // Index 1 is where a.zos stood: the located file takes over its position as well as
            // its other keys.
            EXPECT_EQ(project.value("files").toArray().at(1).toObject().value("extra"), QJsonValue(7)) << c.what;
        }
    }

    // Saved after the answer, the project opens without a question.
    {
        ZorvProject project;
        ScriptedResolver resolver;
        resolver.answers << Answer{Answer::Drop, QString()};
        project.setResolver(&resolver, "resolve");
        ASSERT_TRUE(project.load(folder.path("p/p.zcpro")));
        ASSERT_TRUE(project.save());
        ZorvProject again;
        // Has no answers, and the check below that it was asked nothing shows that the save stored
        // the decision.
        ScriptedResolver none;
        again.setResolver(&none, "resolve");
        ASSERT_TRUE(again.load(folder.path("p/p.zcpro")));
        EXPECT_TRUE(none.asked.isEmpty());
        EXPECT_FALSE(again.isModified());
        EXPECT_EQ(again.items(), QStringList({"main.zos", "sub/b.zos"}));
    }

    // Without its main script the project does not open, and nobody is asked.
    ASSERT_TRUE(QFile::remove(folder.path("p/main.zos")));
    ZorvProject project;
    ScriptedResolver resolver;
    // A "drop" answer is ready here, so the load would go on if the main script were treated like
    // the other scripts.
    resolver.answers << Answer{Answer::Drop, QString()};
    project.setResolver(&resolver, "resolve");
    ErrorLog errors(&project);
    EXPECT_FALSE(project.load(folder.path("p/p.zcpro")));
    EXPECT_TRUE(resolver.asked.isEmpty());
    EXPECT_EQ(errors.texts(), QStringList{"File main.zos does not exist"});
}

// FIFOs and devices are refused at once with a clear reason: opening or
// reading them would never end.
TEST_F(ProjectModelTest, OnlyRegularFilesAreRead)
{
    ASSERT_TRUE(folder.write("p/main.zos", "var main() { return 0; }\n"));
    std::unique_ptr<ZorvProject> project(ZorvProject::create(folder.path("p/main.zos"), {}, "p", "", ""));
    ASSERT_TRUE(project->save(folder.path("p/p.zcpro")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path("p/pipe.zos")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path("pipe.zbsp")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path("pipe.zcpro")).constData(), 0600), 0);
    ErrorLog errors(project.get());

    // Starts as true, so the first check shows that readItem() sets it to false.
    bool ok = true;
    EXPECT_TRUE(project->readItem("pipe.zos", &ok).isEmpty());
    EXPECT_FALSE(ok);
    // This device delivers bytes without end, so it must be turned down by its type before any
    // reading starts.
    EXPECT_TRUE(project->readItem("/dev/zero", &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(project->readItem(".", &ok).isEmpty());
    // A package outside is copied in only when it is a regular file.
    project->setBsp(folder.path("pipe.zbsp"));
    EXPECT_TRUE(project->bsp().isEmpty());
    EXPECT_FALSE(folder.exists("p/pipe.zbsp"));
    ZorvProject other;
    ErrorLog otherErrors(&other);
    EXPECT_FALSE(other.load(folder.path("pipe.zcpro")));

    EXPECT_EQ(errors.texts(),
              QStringList({"Cannot read item pipe.zos: it is not a regular file",
                           "Cannot read item /dev/zero: it is not a regular file",
                           "Cannot read item .: it is a folder"}));
    EXPECT_EQ(otherErrors.texts(),
              QStringList{"Cannot read " + folder.path("pipe.zcpro") + ": it is not a regular file"});
    // A listed script that is a FIFO is no file of the project.
    ASSERT_TRUE(project->addFiles(folder.path("p/pipe.zos")));
    ASSERT_TRUE(project->save());
    EXPECT_FALSE(other.load(folder.path("p/p.zcpro")));
    EXPECT_EQ(otherErrors.texts().last(), "Cannot read " + folder.path("p/pipe.zos") + ": it is not a regular file");
}

// Missing scripts anywhere in the list, the main script among the entries
// after them: each is asked about once, in order; a dropped entry takes only
// itself out (the entry after it is still checked and asked about), and
// Save writes exactly the entries kept.
TEST_F(ProjectModelTest, DroppedEntriesLeaveTheOthers)
{
    ASSERT_TRUE(folder.write("p/main.zos", ""));
    ASSERT_TRUE(folder.write("p/b.zos", ""));
    ASSERT_TRUE(folder.write("other/found.zos", ""));
    using Answer = ZorvProject::MissingFile;
    const Answer drop{Answer::Drop, QString()};
    const QJsonObject main = entry("main.zos", "", true);
    const QJsonObject a = entry("a.zos");
    const QJsonObject b = entry("b.zos");
    const QJsonObject c = entry("c.zos");
    const QJsonObject found = entry("found.zos", "../other");
    // Its name leads out of the project, so load() must fail as soon as it reaches this entry.
    const QJsonObject outside = entry("../evil.zos");
    // With a, main, c, b listed and the answers "drop" and "locate", a goes, c becomes found.zos
    // in the same position, and main, found, b are saved. In the last case the entry after the
    // dropped one moves up into its place. If the walk through the list stepped on regardless,
    // that entry would be skipped and its outside path never noticed.
    const struct
    {
        const char *what;
        QJsonArray listed;
        QList<Answer> answers;
        QStringList asked;
        bool loads;
        QJsonArray saved;
    } cases[] = {
        {"first, before the main script", {a, main, b}, {drop}, {"a.zos"}, true, {main, b}},
        {"in the middle", {main, a, b}, {drop}, {"a.zos"}, true, {main, b}},
        {"last", {main, b, a}, {drop}, {"a.zos"}, true, {main, b}},
        {"two in a row, both dropped", {a, c, main, b}, {drop, drop}, {"a.zos", "c.zos"}, true, {main, b}},
        {"two answered differently", {a, main, c, b}, {drop, {Answer::Locate, folder.path("other/found.zos")}},
         {"a.zos", "c.zos"}, true, {main, found, b}},
        {"located first, then dropped", {c, a, main}, {{Answer::Locate, folder.path("other/found.zos")}, drop},
         {"c.zos", "a.zos"}, true, {found, main}},
        {"the entry after a dropped one names a file outside", {a, outside, main}, {drop}, {"a.zos"}, false, {}},
    };
    for (const auto &c : cases) {
        const QByteArray stored = json({{"name", "p"}, {"files", c.listed}});
        ASSERT_TRUE(folder.write("p/p.zcpro", stored));
        ZorvProject project;
        ScriptedResolver resolver;
        resolver.answers = c.answers;
        project.setResolver(&resolver, "resolve");
        EXPECT_EQ(project.load(folder.path("p/p.zcpro")), c.loads) << c.what;
        QStringList asked;
        // Cuts "a.zos at <path>" down to the part before the first blank, which works because the
        // names used here contain none.
        for (const QString &question : resolver.asked)
            asked << question.section(' ', 0, 0);
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(folder.read("p/p.zcpro"), stored) << c.what;
        if (!c.loads)
            continue;
        EXPECT_EQ(project.mainPath(), "main.zos") << c.what;
        ASSERT_TRUE(project.save()) << c.what;
        // Read back from disk and not taken from the model, so the comparison covers what save()
        // really wrote, in order and with complete entries.
        const QJsonArray saved = QJsonDocument::fromJson(folder.read("p/p.zcpro")).object().value("files").toArray();
        EXPECT_EQ(saved, c.saved) << c.what << folder.read("p/p.zcpro").toStdString();
    }
}

// Every failing call must report exactly one error, in the order of the calls, and leave the
// project as it was.
TEST_F(ProjectModelTest, ItemAndSaveFailures)
{
    ZorvProject project;
    ErrorLog errors(&project);
    // The project has no path yet, which is why the error text shows nothing between "to" and the
    // colon.
    EXPECT_FALSE(project.save());
    bool ok = true;
    EXPECT_TRUE(project.readItem(folder.path("none.zos"), &ok).isEmpty());
    EXPECT_FALSE(ok);
    // The folder is missing and is not created on the way; writing fails instead.
    EXPECT_FALSE(project.writeItem(folder.path("no/such/dir/x.zos"), "x"));
    EXPECT_FALSE(project.save(folder.path("no/such/dir/p.zcpro")));
    const QStringList texts = errors.texts();
    ASSERT_EQ(texts.size(), 4);
    // The write errors are compared by their beginning, since the reason after the colon is not
    // fixed by this test.
    EXPECT_TRUE(texts.at(0).startsWith("Cannot write to : ")) << texts.at(0).toStdString();
    EXPECT_EQ(texts.at(1), "Cannot read item " + folder.path("none.zos") + ": No such file or directory");
    EXPECT_TRUE(texts.at(2).startsWith("Cannot write to " + folder.path("no/such/dir/x.zos") + ": "));
    EXPECT_TRUE(texts.at(3).startsWith("Cannot write to " + folder.path("no/such/dir/p.zcpro") + ": "));
    // The path given to a failed save is not adopted, so a later save() does not aim at a place
    // that could not be written.
    EXPECT_TRUE(project.filePath().isEmpty());
}

} // namespace

#include "ProjectModelTest.moc"
