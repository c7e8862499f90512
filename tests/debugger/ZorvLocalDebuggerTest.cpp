/*
 * Tests the driver that runs velmora-zdb as the local emulator: how it sorts the child's output
 * lines, passes the port, reports failures and ends the process. The fixture gives each test a
 * fresh driver, a port in the application settings and spies on the driver's signals; a test then
 * starts the real program or a small shell script and compares the recorded signals. TearDown
 * destroys the driver and checks that no child is left. The last test leaves the fixture out,
 * because there the driver lives in a second process that gets killed.
 */
#include "ChildProcTestSupport.h"

#include "VyHalPacket.h"
#include "VyHalTCPMessenger.h"
#include "ZorvLocalDebugger.h"

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

using namespace childproc;

namespace {

// Collects the first argument of each recorded signal in the order of emission, so that a
// comparison with a list checks order and count as well as text.
QStringList texts(const QSignalSpy &spy)
{
    QStringList all;
    for (const QList<QVariant> &args : spy)
        all << args.at(0).toString();
    return all;
}

// A driver with its port in the settings and the record of what it reported.
class ZorvLocalDebuggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setPort(freeLoopbackPort());
        driver->setProgram(velmoraProgram());
    }

    void TearDown() override
    {
        // The pid has to be read before the reset, as there is no driver to ask afterwards. A pid
        // of 0 means there is no child to check.
        const qint64 pid = driver ? driver->processId() : 0;
        driver.reset();
        if (pid > 0) {
            EXPECT_TRUE(processGone(pid)) << "child " << pid << " outlived its driver";
        }
        // The setting is stored outside the fixture and would otherwise carry over into later
        // tests.
        QSettings().remove(QStringLiteral("RemoteTCP/EMUPort"));
    }

    // Keeps the member and the stored setting equal. Tests may call it after the driver was built
    // and before start(): the child's command line then carries the new number.
    void setPort(int value)
    {
        port = value;
        QSettings().setValue(QStringLiteral("RemoteTCP/EMUPort"), port);
    }

    QString script(const char *name, const QByteArray &body) { return writeScript(dir.filePath(name), body); }

    QTemporaryDir dir;
    int port = 0;
    // Declared before the spies because their initializers take driver.get(). The spies are
    // separate objects, so their counts can still be read after the driver was reset.
    std::unique_ptr<ZorvLocalDebugger> driver = std::make_unique<ZorvLocalDebugger>();
    QSignalSpy finished{driver.get(), &ZorvLocalDebugger::finished};
    QSignalSpy output{driver.get(), &ZorvLocalDebugger::output};
    QSignalSpy error{driver.get(), &ZorvLocalDebugger::error};
    QSignalSpy listening{driver.get(), &ZorvLocalDebugger::listening};
};

// Builds a request from port 2 to port 1 whose payload is the command byte and then the argument,
// low byte first: command 1 with argument 0x1234 gives 01 34 12.
VyHalPacket controlRequest(quint8 command, quint16 argument)
{
    VyHalPacket packet;
    packet.setDstPort(1);
    packet.setSrcPort(2);
    static const VyHalKey noKey{};
    packet.setPayload(QByteArray(1, char(command)) + char(argument & 0xFF) + char(argument >> 8), noKey);
    return packet;
}

} // namespace

TEST(ZorvLocalDebuggerLinesTest, ClassifiesStandardErrorLines)
{
    using Kind = ZorvLocalDebugger::LineKind;
    // Only a leading "asm " with its blank is cut off as a prefix, so "asmnote: no blank" stays
    // whole. An unknown source keeps its name: "asm emu note: frame" becomes the error "emu note:
    // frame", although it is a note.
    const struct {
        const char *line;
        Kind kind;
        const char *text;
    } cases[] = {
        {"asm error: segmentation fault at 0x0024: jmp 0x00000040", Kind::Error,
         "segmentation fault at 0x0024: jmp 0x00000040"},
        {"asm hal note: pin 3 set", Kind::Information, "pin 3 set"},
        {"asm hal error: bad register", Kind::Error, "bad register"},
        {"asm hal warning: slow clock", Kind::Error, "slow clock"},
        {"asm note: script loaded", Kind::Information, "script loaded"},
        {"asm warning: stack low", Kind::Error, "stack low"},
        {"asm emu note: frame", Kind::Error, "emu note: frame"},
        {"asm net note: client connected", Kind::Dropped, ""},
        {"asm net error: cannot listen on 127.0.0.1:5542", Kind::Dropped, ""},
        {"asm something else", Kind::Error, "something else"},
        {"invalid port x - is not an integer", Kind::Error, "invalid port x - is not an integer"},
        {"asmnote: no blank", Kind::Error, "asmnote: no blank"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // The old content shows that the text is overwritten in every case, with an empty string
        // for dropped lines.
        QString text = QStringLiteral("stale");
        EXPECT_EQ(ZorvLocalDebugger::classifyStderrLine(QString::fromUtf8(c.line), &text), c.kind);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

TEST_F(ZorvLocalDebuggerTest, EmulatorServesItsPortAndStopsOnTheBreak)
{
    driver->start();
    ASSERT_TRUE(driver->waitForListening(10000)) << texts(error).join('|').toStdString();
    EXPECT_EQ(listening.count(), 1);
    EXPECT_EQ(driver->state(), QProcess::Running);
    // Kept for the check after stop(), when the driver no longer has a running child to ask about.
    const qint64 pid = driver->processId();
    EXPECT_EQ(::getpgid(pid_t(pid)), pid_t(pid)) << "the emulator leads a process group of its own";
    EXPECT_NE(::getpgid(pid_t(pid)), ::getpgrp());

    VyHalTCPMessenger messenger;
    QSignalSpy connected(&messenger, &VyHalAbstractMessenger::connected);
    ASSERT_TRUE(messenger.open(QStringLiteral("127.0.0.1:%1").arg(port)));
    ASSERT_TRUE(waitUntil([&] { return connected.count() == 1; }, ChildWaitMs))
        << messenger.errorString().toStdString();
    ASSERT_TRUE(messenger.send(controlRequest(1, 0)));
    ASSERT_TRUE(waitUntil([&] { return messenger.pendingCount() > 0; }, ChildWaitMs));
    const VyHalPacket reply = messenger.takePacket();
    // The reply swaps the ports of the request, which went from 2 to 1.
    EXPECT_EQ(reply.dstPort(), 2);
    EXPECT_EQ(reply.srcPort(), 1);
    // The reply begins with the three request bytes: command 1 and the argument 0 as two bytes.
    EXPECT_EQ(reply.payload().left(3), QByteArray::fromHex("010000"));
    messenger.close();

    // With true the call blocks until the child has ended, so state and signal are checked
    // directly after it without running the event loop.
    driver->stop(true);
    EXPECT_EQ(driver->state(), QProcess::NotRunning);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toBool(), true);
    EXPECT_EQ(finished.at(0).at(1).toInt(), 0);
    EXPECT_TRUE(processGone(pid));
    // velmora-zdb's closing summary has no log prefix: an error line. Network
    // lines never reach the log.
    EXPECT_EQ(texts(error), QStringList{"Return value: 0"});
    for (const QString &line : texts(output) + texts(error))
        EXPECT_FALSE(line.startsWith("asm ")) << line.toStdString();
}

TEST_F(ZorvLocalDebuggerTest, PortInUseEndsTheWaitWithOneClearLine)
{
    // Holds the port until the test ends, so the child cannot listen on it. The number replaces
    // the free one that SetUp stored.
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::LocalHost, 0));
    setPort(occupant.serverPort());

    driver->start();
    EXPECT_FALSE(driver->waitForListening(30000));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, ChildWaitMs));
    EXPECT_EQ(finished.at(0).at(0).toBool(), false);
    EXPECT_EQ(finished.at(0).at(1).toInt(), ZorvLocalDebugger::ExitCannotListen);
    const QString expected = QString::fromUtf8("emulator cannot listen on 127.0.0.1:%1 - the port is in use or not "
                                               "available; choose another port under Edit \u2192 Preferences \u2192 "
                                               "Emulator")
                                 .arg(port);
    // The one line, not velmora-zdb's summary of the run it never began.
    EXPECT_EQ(texts(error), QStringList{expected}) << texts(error).join('|').toStdString();
    EXPECT_TRUE(driver->cannotListen());
    EXPECT_EQ(driver->failureText(), expected);
    EXPECT_EQ(listening.count(), 0);
    EXPECT_FALSE(driver->isListening());
}

TEST_F(ZorvLocalDebuggerTest, MissingProgramIsReported)
{
    const struct {
        const char *name;
        QString program;
        const char *text;
    } cases[] = {
        {"empty path", QString(), "emulator executable is missing"},
        {"no such file", dir.filePath("velmora-zdb"), "emulator process failed to start"},
        {"not executable", [&] {
             // The file exists but loses its execute permission, so the start itself fails and not
             // the search for the file.
             const QString path = script("plain-file", "exit 0");
             QFile::setPermissions(path, QFile::ReadOwner);
             return path;
         }(), "emulator process failed to start"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One driver goes through all the cases, so a failed start must leave it able to start
        // again. Clearing the spy limits the comparison below to the line of this case.
        error.clear();
        driver->setProgram(c.program);
        driver->start();
        ASSERT_TRUE(waitUntil([&] { return !error.isEmpty(); }, ChildWaitMs));
        EXPECT_FALSE(driver->waitForListening(10000));
        // Gives a second, late message time to arrive; the exact list comparison would then fail.
        pumpEvents(50);
        EXPECT_EQ(texts(error), QStringList{c.text});
        EXPECT_EQ(driver->failureText(), QString::fromUtf8(c.text));
        EXPECT_EQ(driver->state(), QProcess::NotRunning);
    }
    // A child that never started does not count as finished; the error line is the only report.
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(ZorvLocalDebuggerTest, ArgumentsPortAndOutputRouting)
{
    setPort(6000);
    // A stand-in that shows its arguments and writes log lines the way
    // velmora-zdb does, the last one without a newline, then fails.
    driver->setProgram(script("fake-emulator",
                              "echo \"$*\"\n"
                              "printf 'asm hal note: pin 3 set\\nasm emu note: frame\\n' >&2\n"
                              "printf 'asm net note: client\\nasm error: segmentation fault at 0x24\\n' >&2\n"
                              "printf '\\nusage: velmora-zdb\\ncut off' >&2\n"
                              "exit 3"));
    driver->start();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, ChildWaitMs));
    // The pin note came through standard error but is information, so it joins the output. The net
    // line and the blank line appear in neither list, and "cut off" is delivered although no
    // newline ended it.
    EXPECT_EQ(texts(output), (QStringList{"-e -l info --no-core -p 6000", "pin 3 set"}));
    EXPECT_EQ(texts(error), (QStringList{"emu note: frame", "segmentation fault at 0x24", "usage: velmora-zdb", "cut off"}));
    EXPECT_EQ(finished.at(0).at(0).toBool(), false);
    EXPECT_EQ(finished.at(0).at(1).toInt(), 3);
    EXPECT_EQ(listening.count(), 0) << "a child that never listened is never ready";
}

TEST_F(ZorvLocalDebuggerTest, SecondStartIsRefusedWhileRunning)
{
    driver->start();
    ASSERT_TRUE(driver->waitForListening(10000));
    const qint64 pid = driver->processId();
    driver->start();
    // Checked without running the event loop: the refusal is reported inside start(), and the
    // first child keeps its pid and stays ready.
    EXPECT_EQ(texts(error), QStringList{"cannot start the emulator process - already running"});
    EXPECT_EQ(driver->processId(), pid);
    EXPECT_TRUE(driver->isListening());
}

TEST_F(ZorvLocalDebuggerTest, ChildIgnoringTheBreakIsKilledAfterTheWait)
{
    // Ignored signals stay ignored across exec, so sleep ignores the break too.
    driver->setProgram(script("stubborn", "trap '' QUIT\necho ready\nexec sleep 60"));
    // A short wait keeps the test quick, since this child uses it up in full.
    driver->setStopWait(200);
    driver->start();
    // The script prints "ready" only after its trap is set. A break sent earlier could still end
    // the shell and the test would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return texts(output).contains("ready"); }, ChildWaitMs));
    const qint64 pid = driver->processId();

    driver->stop(false);
    pumpEvents(100);
    EXPECT_EQ(driver->state(), QProcess::Running) << "the break alone does not end it";

    driver->stop(true);
    EXPECT_EQ(driver->state(), QProcess::NotRunning);
    EXPECT_TRUE(processGone(pid));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toBool(), false);
}

TEST_F(ZorvLocalDebuggerTest, DestroyingTheDriverEndsTheEmulatorSilently)
{
    driver->start();
    ASSERT_TRUE(driver->waitForListening(10000));
    const qint64 pid = driver->processId();
    // Drops what the run reported so far, so the counts below cover the destruction alone.
    error.clear();
    driver.reset();
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(error.count(), 0);
}

TEST(ZorvLocalDebuggerOrphanTest, EmulatorEndsWhenTheIdeDies)
{
    QProcess ide;
    ide.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Killed, the stand-in leaves its temporary settings behind: in a folder
    // of this test's, removed with it.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());
    ide.setProcessEnvironment(environment);
    ide.start(QCoreApplication::applicationFilePath(),
              {"--emulator-parent", velmoraProgram(), QString::number(freeLoopbackPort())});
    ASSERT_TRUE(ide.waitForStarted(5000));
    struct Ender {
        QProcess &process;
        ~Ender()
        {
            process.kill();
            process.waitForFinished(5000);
        }
    } ender{ide};
    ASSERT_TRUE(waitUntil([&] { return ide.canReadLine() || ide.state() == QProcess::NotRunning; }, ChildWaitMs));
    const qint64 emulator = ide.readLine().trimmed().toLongLong();
    ASSERT_GT(emulator, 0) << "the stand-in IDE ended with " << ide.exitCode();
    // The emulator must be alive before the kill, otherwise its end afterwards would say nothing.
    ASSERT_FALSE(processEnded(emulator));

    ::kill(pid_t(ide.processId()), SIGKILL);
    ASSERT_TRUE(ide.waitForFinished(5000));
    EXPECT_TRUE(waitUntil([&] { return processEnded(emulator); }, ChildWaitMs));
    // The check above is an EXPECT so that this line is still reached: an emulator that survived
    // is ended here and does not outlast the test run.
    if (!processEnded(emulator))
        ::kill(pid_t(emulator), SIGKILL);
}
