/*
 * Runs real child processes, mostly small shell scripts written on the spot, through a controller
 * and checks what it reports: a success flag for each run, the bytes of standard output and the
 * lines of standard error. The fixture gives each test its own directory, controller and signal
 * spies. Input and time limit are set before start(), and results are read once the finished
 * signal has come. The spies add up over a test, so a test that calls runTool() again has to clear
 * the finished spy first.
 */
#include "ChildProcTestSupport.h"

#include "CompilerController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace childproc;

namespace {

// One controller and the record of what it reported.
class CompilerControllerTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no script is written to a
    // directory that does not exist.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString script(const char *name, const QByteArray &body) { return writeScript(dir.filePath(name), body); }

    // Runs one tool and waits for its result.
    void runTool(const QStringList &args)
    {
        controller->start(args);
        // A result left in the spy from an earlier run would satisfy this at once. A timeout
        // leaves only this helper, not the test, which is why several tests check the count again.
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, 20000));
        pumpEvents(50); // nothing may follow the result
    }

    // The index counts runs since the spy was last cleared and must be below finished.count().
    bool result(int index = 0) const { return finished.at(index).at(0).toBool(); }

    QStringList lines() const
    {
        QStringList all;
        for (const QList<QVariant> &args : output)
            all << args.at(0).toString();
        return all;
    }

    // Members go in reverse order: the spies first, then the controller, and last the directory
    // with the scripts it may still be running.
    QTemporaryDir dir;
    // Held by pointer so that a test can destroy it early and look at what remains.
    std::unique_ptr<CompilerController> controller = std::make_unique<CompilerController>();
    QSignalSpy finished{controller.get(), &CompilerController::finished};
    QSignalSpy output{controller.get(), &CompilerController::output};
};

} // namespace

TEST_F(CompilerControllerTest, ThreadRunsForTheControllersLifetime)
{
    EXPECT_TRUE(controller->isRunning());
    // Setting by name works only through a declared property; an unknown name would leave target()
    // unchanged.
    controller->setProperty("target", QStringLiteral("image.zcs"));
    EXPECT_EQ(controller->target(), QStringLiteral("image.zcs"));
}

TEST_F(CompilerControllerTest, RealDisassemblyReturnsTheDocument)
{
    controller->setInput(readFile(QStringLiteral(CHILDPROC_IMAGE)));
    ASSERT_FALSE(controller->input().isEmpty()) << "test image missing: " CHILDPROC_IMAGE;
    runTool({velmoraProgram(), QStringLiteral("-j"), QStringLiteral("-d")});
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(result());
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(controller->stdoutData(), &parseError);
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();
    EXPECT_TRUE(document.object().value("text").isArray());
    EXPECT_TRUE(lines().isEmpty()) << lines().join('|').toStdString();
}

TEST_F(CompilerControllerTest, StandardErrorArrivesLineByLineBeforeTheResult)
{
    // The tool writes "a", a blank line and "b" at once, then "c" after it
    // has read its input.
    const QString tool = script("lines.sh", "printf 'a\\n\\nb' >&2\nread go\nprintf 'c\\n   \\ntail' >&2\nexit 0");
    // This line releases the script's "read go", so the second write follows the first.
    controller->setInput("go\n");
    QStringList seenAtResult;
    // Takes a copy at the moment of the result; a line delivered later would be missing from it.
    QObject::connect(controller.get(), &CompilerController::finished, [&] { seenAtResult = lines(); });
    runTool({tool});
    EXPECT_TRUE(result());
    // The empty line is dropped, "b" waits and joins "c", the line of spaces becomes an empty
    // text, and "tail" is handed over at the end without a newline.
    EXPECT_EQ(seenAtResult, (QStringList{"a", "bc", "", "tail"}));
}

TEST_F(CompilerControllerTest, FailingToolsGiveOneFalseAndNoData)
{
    const struct {
        const char *name;
        QStringList args;
    } cases[] = {
        {"non-zero exit with output", {script("exit1.sh", "echo result\nexit 1")}},
        {"killed by a signal", {script("crash.sh", "echo result\nkill -SEGV $$")}},
        {"missing program", {dir.filePath("no-such-tool")}},
        {"not executable", {[&] {
             // writeScript() makes the file executable, so that right has to be taken away again.
             const QString path = script("noexec.sh", "exit 0");
             QFile::setPermissions(path, QFile::ReadOwner);
             return path;
         }()}},
        {"no program at all", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        finished.clear();
        controller->setInput("ignored");
        runTool(c.args);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_FALSE(result());
        // The first two scripts print "result" before they fail; that output must not be kept.
        EXPECT_TRUE(controller->stdoutData().isEmpty());
    }
}

TEST_F(CompilerControllerTest, StandardInputEndsAfterTheInput)
{
    // cat ends only when its input does, so an input left open would run into the timeout of
    // runTool().
    const QString cat = script("cat.sh", "exec cat");
    controller->setInput("bytes\n\x01\x02");
    runTool({cat});
    EXPECT_TRUE(result());
    EXPECT_EQ(controller->stdoutData(), QByteArray("bytes\n\x01\x02"));

    // Without input the tool sees the end at once instead of waiting.
    finished.clear();
    controller->setInput(QByteArray());
    runTool({cat});
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(result());
    EXPECT_TRUE(controller->stdoutData().isEmpty());
}

TEST_F(CompilerControllerTest, RunsQueueOneBehindTheOther)
{
    const QString echo = script("echo.sh", "echo \"$1\"");
    // Both runs are requested before events are processed for either, so the second has to wait
    // its turn.
    controller->start({echo, "first"});
    controller->start({echo, "second"});
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }, ChildWaitMs));
    EXPECT_TRUE(result(0));
    EXPECT_TRUE(result(1));
    // The output is that of the last run alone, not of both joined.
    EXPECT_EQ(controller->stdoutData(), QByteArray("second\n"));
}

TEST_F(CompilerControllerTest, ToolOverTheTimeLimitIsKilled)
{
    const QString pidFile = dir.filePath("pid");
    // exec keeps the process id, so the id in the file is that of the sleep itself.
    const QString sleeper = script("sleeper.sh", "echo $$ > \"$1\"\nexec sleep 60");
    controller->setRunTimeout(300);
    runTool({sleeper, pidFile});
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(result());
    // An empty or missing file gives 0, which processGone() refuses, so a script that never
    // started cannot pass.
    const qint64 pid = readFile(pidFile).trimmed().toLongLong();
    EXPECT_TRUE(processGone(pid)) << pid;
}

TEST_F(CompilerControllerTest, DestroyingTheControllerEndsTheRun)
{
    const QString pidFile = dir.filePath("pid");
    const QString sleeper = script("sleeper.sh", "echo $$ > \"$1\"\nexec sleep 60");
    controller->setRunTimeout(10 * 60 * 1000); // only the teardown can end it in time
    controller->start({sleeper, pidFile});
    // The shell creates the file before it writes the id, so the wait is for content, not for the
    // file.
    ASSERT_TRUE(waitUntil([&] { return !readFile(pidFile).trimmed().isEmpty(); }, ChildWaitMs));
    const qint64 pid = readFile(pidFile).trimmed().toLongLong();
    controller.reset();
    // Checked without waiting: the destructor must have killed and reaped the child before it
    // returns, as a zombie still counts as existing.
    EXPECT_TRUE(processGone(pid)) << pid;
}
