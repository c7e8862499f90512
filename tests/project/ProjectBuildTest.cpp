// The Build of a project into its image: a real compile whose image runs in
// velmora-zdb, the log lines of failures, the size report against the device
// limits, the image cut for upload and the output files it refuses.
#include "ProjectTestSupport.h"
#include "ZorvProjectBuild.h"
#include "ZorvProjectResources.h"

#include "Bsp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Line = ZorvProjectBuild::Line;

// Runs an image in velmora-zdb's console mode and returns the value main
// returned, or -1 with the output in `log`. The wait is bounded and the
// child is always ended.
long long runInEmulator(const QString &image, QString *log = nullptr)
{
    QProcess zdb;
    zdb.start(QStringLiteral(ZORV_BIN_DIR "/velmora-zdb"), {image});
    zdb.closeWriteChannel();
    if (!zdb.waitForFinished(20000)) {
        zdb.kill();
        zdb.waitForFinished(5000);
        return -1;
    }
    const QString output = QString::fromUtf8(zdb.readAllStandardOutput() + zdb.readAllStandardError());
    if (log)
        *log = output;
    const int at = output.indexOf("Return value: ");
    if (at < 0)
        return -1;
    bool ok = false;
    const long long value = output.mid(at + 14).section(QRegExp("\\s"), 0, 0).toLongLong(&ok);
    return ok ? value : -1;
}

QStringList texts(const QVector<Line> &lines, Line::Kind kind)
{
    QStringList result;
    for (const Line &line : lines) {
        if (line.kind == kind)
            result << line.text;
    }
    return result;
}

class ProjectBuildTest : public ::testing::Test
{
protected:
    void SetUp() override { zorvProjectInitResources(); }

    // A project "demo" in the temp folder with its main script and package.
    void makeProject(const QByteArray &mainScript, const QString &bsp = "sys://Emulator.zbsp")
    {
        ASSERT_TRUE(folder.write("main.zos", mainScript));
        project.reset(ZorvProject::create(folder.path("main.zos"), {}, "demo", "", bsp));
        ASSERT_TRUE(project->save(folder.path("demo.zcpro")));
        if (!project->bsp().isEmpty()) {
            std::string error;
            package.reset(new zorv::Bsp);
            ASSERT_TRUE(package->load(project->absolutePath(project->bsp()).toUtf8().constData(), &error)) << error;
        }
    }
    ZorvProjectBuild::Outcome build(ZorvProjectBuild::Limits limits = {})
    {
        return ZorvProjectBuild::run(project.get(), project->bsp().isEmpty() ? nullptr : package.get(), limits,
                                     [this] {
                                         ++saves;
                                         return saveResult;
                                     });
    }

    ProjectFolder folder;
    std::unique_ptr<ZorvProject> project;
    std::unique_ptr<zorv::Bsp> package;
    bool saveResult = true;
    int saves = 0;
};

TEST_F(ProjectBuildTest, BuildsAnImageThatRuns)
{
    makeProject("#include <twice.zos>\n"
                "var table = [1, 2, 3];\n"
                "var counter;\n"
                "var main() { counter = twice(VALUE) + FLAG + GPIO_MODE_EXTI; return counter + __ABI__ + table[2] - 3; }\n");
    ASSERT_TRUE(folder.write("lib/twice.zos", "var twice(var x) { return x * 2; }\n"));
    ASSERT_TRUE(project->addFiles(folder.path("lib/twice.zos")));
    // The project's define wins over a package define of the same name.
    project->setDefines(QStringList{"VALUE=17", "FLAG", "GPIO_MODE_EXTI=100"});
    QStringList summaries;
    QList<QByteArray> images;
    ASSERT_TRUE(project->value("optimize").isUndefined());
    // The first build runs without the key (a default QJsonValue would be null).
    for (const QJsonValue &optimize : {QJsonValue(QJsonValue::Undefined), QJsonValue(1), QJsonValue("1"),
                                       QJsonValue(true), QJsonValue("0"), QJsonValue(QJsonValue::Null)}) {
        if (!optimize.isUndefined())
            project->setValue("optimize", optimize);
        const ZorvProjectBuild::Outcome outcome = build();
        ASSERT_TRUE(outcome.ok) << texts(outcome.lines, Line::Error).join("\n").toStdString();
        EXPECT_TRUE(outcome.warning.isEmpty());
        QString log;
        EXPECT_EQ(runInEmulator(folder.path("demo.zcs"), &log), 17 * 2 + 1 + 100 + 4) << log.toStdString();

        const QByteArray image = folder.read("demo.zcs");
        const QByteArray upload = ZorvProjectBuild::uploadImage(image);
        EXPECT_LT(upload.size(), image.size()); // symbols and debug sections are cut
        const QStringList information = texts(outcome.lines, Line::Information);
        ASSERT_FALSE(information.isEmpty());
        EXPECT_TRUE(information.last().startsWith("Compilation finished. Text ")) << information.last().toStdString();
        EXPECT_TRUE(information.last().endsWith(QString(" bytes. Total %1 bytes").arg(upload.size())))
            << information.last().toStdString();
        summaries << information.last();
        images << image;
    }
    // A JSON number 1 and the string "1" switch optimisation on, true and null
    // do not; without the key it is off: the very image of "0".
    EXPECT_NE(summaries.at(0), summaries.at(1));
    EXPECT_EQ(summaries.at(1), summaries.at(2));
    EXPECT_EQ(summaries.at(0), summaries.at(3));
    const char *const builds[] = {"no key", "1", "\"1\"", "true", "\"0\"", "null"};
    for (int i = 1; i < images.size(); ++i)
        EXPECT_EQ(images.at(i) == images.at(0), i != 1 && i != 2) << builds[i] << " against " << builds[0];
    EXPECT_EQ(saves, 6);
    // No temporary image is left beside the output.
    EXPECT_EQ(QDir(folder.path()).entryList({"demo.zcs*"}, QDir::Files), QStringList{"demo.zcs"});
}

// A dense script of about 1,000 lines fits a device, but the locations of
// all its statements do not fit the debug table the Build always writes: it
// builds, with the locations of the functions that fit, and says which
// functions have no source stepping.
TEST_F(ProjectBuildTest, DenseScriptBuildsWithTheDebugLocationsThatFit)
{
    QFile dense(QStringLiteral(ZORV_DENSE_SCRIPT));
    ASSERT_TRUE(dense.open(QIODevice::ReadOnly));
    const QByteArray script = dense.readAll();
    makeProject(script);
    const ZorvProjectBuild::Outcome outcome = build();
    ASSERT_TRUE(outcome.ok) << texts(outcome.lines, Line::Error).join("\n").toStdString();
    const QStringList information = texts(outcome.lines, Line::Information);
    ASSERT_EQ(information.size(), 2) << information.join("\n").toStdString();
    EXPECT_TRUE(information.at(0).startsWith("zcc: warning: the debug location table would be "))
        << information.at(0).toStdString();
    EXPECT_TRUE(information.at(0).endsWith("and f159 have no source stepping and can be debugged in the listing only"))
        << information.at(0).toStdString();
    EXPECT_TRUE(information.at(1).startsWith("Compilation finished. Text "));

    // The image runs: main returns f0(5, 2) + f159(7, 3).
    const auto f = [](uint32_t n, uint32_t a, uint32_t b) {
        uint32_t s = n;
        for (uint32_t i = 0; i < a; ++i)
            s = i % 3 == 0 ? s + b * i : s + 1;
        for (; s > 100; ++b)
            s /= 2;
        return s + b;
    };
    QString log;
    EXPECT_EQ(runInEmulator(folder.path("demo.zcs"), &log), f(0, 5, 2) + f(159, 7, 3)) << log.toStdString();
    const QByteArray image = folder.read("demo.zcs");
    EXPECT_EQ(image.mid(6, 2), QByteArray("\x01\x00", 2)); // debug flag set, "DS" present
    EXPECT_LT(ZorvProjectBuild::uploadImage(image).size(), image.size());
}

TEST_F(ProjectBuildTest, FailedBuildsLeaveNoImage)
{
    const struct {
        const char *what;
        QByteArray script;
        const char *line;
    } cases[] = {
        {"syntax", "var main() { return 1 }\n", "zcc: error: "},
        {"undeclared", "var main() { return nothing; }\n", "main.zos:1:"},
        {"no main", "var other() { return 1; }\n", "undefined reference to 'main'"},
        {"missing include", "#include \"gone.zos\"\nvar main() { return 1; }\n", "gone.zos"},
    };
    for (const auto &c : cases) {
        makeProject("var main() { return 3; }\n");
        ASSERT_TRUE(build().ok);
        ASSERT_TRUE(folder.exists("demo.zcs"));
        ASSERT_TRUE(folder.write("main.zos", c.script));
        const ZorvProjectBuild::Outcome outcome = build();
        EXPECT_FALSE(outcome.ok) << c.what;
        EXPECT_TRUE(texts(outcome.lines, Line::Information).isEmpty()) << c.what;
        const QString errors = texts(outcome.lines, Line::Error).join("\n");
        EXPECT_TRUE(errors.contains(c.line)) << c.what << ": " << errors.toStdString();
        EXPECT_FALSE(folder.exists("demo.zcs")) << c.what;
    }
    // Warnings of a failed build are error lines too; a failed save stops it.
    saveResult = false;
    const ZorvProjectBuild::Outcome outcome = build();
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.lines.isEmpty());
    EXPECT_TRUE(outcome.warning.isEmpty());
}

TEST_F(ProjectBuildTest, SizesAgainstTheDeviceLimits)
{
    makeProject("var a; var b; var c;\nvar main() { a = 1; b = 2; c = a + b; return c; }\n");
    const ZorvProjectBuild::Outcome fitting = build({8192, 1024});
    ASSERT_TRUE(fitting.ok);
    const QByteArray upload = ZorvProjectBuild::uploadImage(folder.read("demo.zcs"));
    EXPECT_TRUE(texts(fitting.lines, Line::Information)
                    .last()
                    .endsWith(QString(" / BSS 12 (of 1024) bytes. Total %1 (of 8192) bytes").arg(upload.size())));

    // Both overflows are reported, RAM first; the image stays on disk.
    const ZorvProjectBuild::Outcome overflow = build({10, 8});
    EXPECT_FALSE(overflow.ok);
    EXPECT_EQ(texts(overflow.lines, Line::Error),
              QStringList({"Section `.bss' will not fit in region `RAM' (overflowed 8 by 4 bytes)",
                           QString("Binary file will not fit in region `FLASH' (overflowed 10 by %1 bytes)")
                               .arg(upload.size() - 10)}));
    EXPECT_TRUE(folder.exists("demo.zcs"));
    EXPECT_EQ(ZorvProjectBuild::sizeSummary(210, 12, 8, 282, {8192, 1024}),
              "Compilation finished. Text 210 / Data 12 / BSS 8 (of 1024) bytes. Total 282 (of 8192) bytes");
    EXPECT_EQ(ZorvProjectBuild::sizeSummary(210, 12, 8, 282, {}),
              "Compilation finished. Text 210 / Data 12 / BSS 8 bytes. Total 282 bytes");
}

// Exactly at each limit the image fits; one byte more does not.
TEST_F(ProjectBuildTest, SizesAtTheLimitAndOnePast)
{
    makeProject("var a; var b; var c;\nvar main() { a = 1; b = 2; c = a + b; return c; }\n");
    ASSERT_TRUE(build().ok);
    const quint32 size = quint32(ZorvProjectBuild::uploadImage(folder.read("demo.zcs")).size());
    const quint32 bss = 12;
    const struct {
        quint32 flash;
        quint32 ram;
        QStringList errors;
    } cases[] = {
        {size, bss, {}},
        {size - 1, bss, {QString("Binary file will not fit in region `FLASH' (overflowed %1 by 1 bytes)").arg(size - 1)}},
        {size, bss - 1, {"Section `.bss' will not fit in region `RAM' (overflowed 11 by 1 bytes)"}},
    };
    for (const auto &c : cases) {
        const ZorvProjectBuild::Outcome outcome = build({c.flash, c.ram});
        EXPECT_EQ(outcome.ok, c.errors.isEmpty()) << c.flash << " " << c.ram;
        EXPECT_EQ(texts(outcome.lines, Line::Error), c.errors) << c.flash << " " << c.ram;
        if (outcome.ok) {
            EXPECT_TRUE(texts(outcome.lines, Line::Information)
                            .last()
                            .endsWith(QString("BSS %1 (of %1) bytes. Total %2 (of %2) bytes").arg(bss).arg(size)));
        }
    }
}

// The image is written under a temporary name of its own beside the output:
// a link planted under any name the build could be guessed to use is never
// followed, and no temporary file stays behind.
TEST_F(ProjectBuildTest, TemporaryImageIsCreatedAfresh)
{
    makeProject("var main() { return 6; }\n");
    ASSERT_TRUE(folder.write("victim.txt", "keep me"));
    const QString output = project->absolutePath(project->output());
    const QString victim = folder.path("victim.txt");
    ASSERT_TRUE(QFile::link(victim, output + ".tmp" + QString::number(QCoreApplication::applicationPid())));
    ASSERT_TRUE(QFile::link(victim, output + ".tmp"));
    ASSERT_TRUE(build().ok);
    EXPECT_EQ(folder.read("victim.txt"), "keep me");
    EXPECT_EQ(runInEmulator(output), 6);
    EXPECT_EQ(QDir(folder.path()).entryList({"demo.zcs.tmp*"}, QDir::AllEntries | QDir::System).size(), 2);
    // A new file of the user's: the permissions of any other, not private ones.
    EXPECT_EQ(QFileInfo(output).permissions(), QFileInfo(victim).permissions());
}

TEST_F(ProjectBuildTest, OutputLocations)
{
    makeProject("var main() { return 5; }\n");
    ASSERT_TRUE(folder.write("notes.txt", "my notes"));
    ASSERT_TRUE(folder.write("../outside-marker", "x")); // a sibling of the project folder
    struct RemovedAtEnd {
        QString path;
        ~RemovedAtEnd() { QFile::remove(path); }
    } marker{folder.path("../outside-marker")};
    const struct {
        const char *output;
        const char *warning; // empty: the build succeeds
    } cases[] = {
        {"", "Project output location is not set"},
        {"main.zos", "would replace a file of the project"},
        {"demo.zcpro", "would replace a file of the project"},
        {"Emulator.zbsp", "would replace a file of the project"},
        {"notes.txt", "is not a compiled script and will not be replaced"},
        {"lib", "is not a compiled script and will not be replaced"},
        {"../made-by-build/x.zcs", "Cannot create output directory"},
        {"bin/deep/out.zcs", ""},
        {"bin/deep/out.zcs", ""}, // an image of an earlier build is replaced
    };
    QDir(folder.path()).mkdir("lib");
    for (const auto &c : cases) {
        project->setOutput(c.output);
        const ZorvProjectBuild::Outcome outcome = build();
        EXPECT_EQ(outcome.ok, *c.warning == 0) << c.output;
        EXPECT_TRUE(outcome.warning.contains(c.warning)) << c.output << ": " << outcome.warning.toStdString();
    }
    EXPECT_EQ(runInEmulator(folder.path("bin/deep/out.zcs")), 5);
    EXPECT_EQ(folder.read("main.zos"), "var main() { return 5; }\n");
    EXPECT_EQ(folder.read("notes.txt"), "my notes");
    EXPECT_FALSE(QFileInfo::exists(folder.path("../made-by-build")));
    EXPECT_EQ(saves, 2); // only the builds that got past the checks saved the script

    project.reset();
    EXPECT_EQ(ZorvProjectBuild::run(nullptr, nullptr, {}, {}).warning, "No active project");
}

TEST_F(ProjectBuildTest, UploadImageCut)
{
    QByteArray header(12, '\0');
    header[8] = 'B';
    header[9] = 'C';
    const auto image = [&](quint16 codeLength, const QByteArray &rest) {
        QByteArray bytes = header;
        bytes[10] = char(codeLength & 0xFF);
        bytes[11] = char(codeLength >> 8);
        return bytes + rest;
    };
    const QByteArray code(30, 'c');
    const QByteArray pool = QByteArray("DT\x03\x00", 4) + "ppp";
    const QByteArray symbols = QByteArray("TS\x02\x00", 4) + "ss" + QByteArray("DS\x01\x00", 4) + "d";
    const struct {
        const char *what;
        QByteArray data;
        QByteArray expected;
    } cases[] = {
        {"empty", QByteArray(), QByteArray()},
        {"header only", QByteArray(36, 'x'), QByteArray(36, 'x')},
        {"length beyond the end", image(200, code + symbols), image(200, code + symbols)},
        {"code then symbols", image(30, code + symbols), image(30, code)},
        {"code, pool, symbols", image(30, code + pool + symbols), image(30, code + pool)},
        {"pool length cut off", image(30, code + "DT\x03"), image(30, code + "DT\x03")},
        {"pool beyond the end", image(30, code + QByteArray("DT\x40\x00", 4) + "pp"),
         image(30, code + QByteArray("DT\x40\x00", 4) + "pp")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZorvProjectBuild::uploadImage(c.data), c.expected) << c.what;
}

// The files an image's debug section names, read from the section table
// of intact and damaged images: never past the image or the section.
TEST_F(ProjectBuildTest, DebugFilesOfAnImage)
{
    const auto u16 = [](quint16 value) { return QByteArray(1, char(value & 0xFF)) + char(value >> 8); };
    const auto u32 = [&](quint32 value) { return u16(quint16(value)) + u16(quint16(value >> 16)); };
    const auto section = [&](const char *tag, const QByteArray &body) {
        return QByteArray(tag, 2) + u16(quint16(body.size())) + body;
    };
    const auto image = [&](const QByteArray &rest) {
        return QByteArray(8, 'h') + section("BC", QByteArray(30, 'c')) + rest;
    };
    const QByteArray names = u32(2) + u32(8) + "main.zos" + u32(13) + "lib/twice.zos";
    const QByteArray debug = section("DS", names + u32(0));
    const QByteArray symbols = section("TS", QByteArray(12, 's'));
    const QStringList both{"main.zos", "lib/twice.zos"};
    const struct {
        const char *what;
        QByteArray data;
        QStringList expected;
    } cases[] = {
        {"empty", QByteArray(), {}},
        {"header only", QByteArray(11, 'h'), {}},
        {"no debug section", image(section("DT", "ppp") + symbols), {}},
        {"code, symbols, debug", image(symbols + debug), both},
        {"code, pool, symbols, debug", image(section("DT", "ppp") + symbols + debug), both},
        {"an empty pool", image(section("DT", QByteArray()) + debug), both},
        {"code length beyond the end", image(debug).left(11) + "\xff", {}},
        {"a section beyond the end", image(QByteArray("TS", 2) + u16(500) + debug), {}},
        {"a name cut by the section", image(section("DS", names.left(20))), {"main.zos"}},
        {"a name cut by the image", image(debug).left(12 + 30 + 4 + 4 + 4 + 8 + 4 + 3), {"main.zos"}},
        {"more names counted than written", image(section("DS", u32(1000) + names.mid(4))), both},
        {"a name after the section's end", image(section("DS", u32(3) + names.mid(4)) + u32(2) + "zz"), both},
        {"a name longer than the section", image(section("DS", u32(1) + u32(0xFFFFFFF0) + "x")), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZorvProjectBuild::debugFiles(c.data), c.expected) << c.what;
}

// The texts a built image comes from, by the names its debug section gives,
// read at the moment they are asked for; a file that cannot be read is left out.
TEST_F(ProjectBuildTest, SourcesOfABuiltImage)
{
    const QByteArray main = "#include <twice.zos>\nvar main() { return twice(4); }\n";
    const QByteArray twice = "var twice(var x) { return x * 2; }\n";
    makeProject(main, QString());
    ASSERT_TRUE(folder.write("lib/twice.zos", twice));
    ASSERT_TRUE(project->addFiles(folder.path("lib/twice.zos")));
    ASSERT_TRUE(build().ok);
    const QByteArray image = folder.read("demo.zcs");
    QStringList files = ZorvProjectBuild::debugFiles(image);
    files.sort();
    EXPECT_EQ(files, QStringList({"lib/twice.zos", "main.zos"}));
    const QHash<QString, QByteArray> sources = ZorvProjectBuild::sourcesOf(*project, image);
    EXPECT_EQ(sources, (QHash<QString, QByteArray>{{"main.zos", main}, {"lib/twice.zos", twice}}));
    ASSERT_TRUE(QFile::remove(folder.path("lib/twice.zos")));
    EXPECT_EQ(ZorvProjectBuild::sourcesOf(*project, image), (QHash<QString, QByteArray>{{"main.zos", main}}));
    EXPECT_TRUE(ZorvProjectBuild::sourcesOf(*project, ZorvProjectBuild::uploadImage(image)).isEmpty());
}

} // namespace
