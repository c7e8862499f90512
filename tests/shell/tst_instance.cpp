// ZorvIDE as a program: command-line exit codes, and the single-instance
// guard between real processes (a second start hands "show" to the first,
// also after a first instance crashed and left its names behind), plus the
// guard's line framing driven with raw bytes.
#include "AppIdentity.h"
#include "SettingsSandbox.h"
#include "SingleAppHandler.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/types.h>

namespace {

// Bounds each wait for a child process. waitForFinished returns as soon as the child ends, so the
// full 20 seconds pass only when something goes wrong.
const int ProcessTimeoutMs = 20000;

// A ZorvIDE child that is always ended, however the test leaves.
class IdeProcess
{
public:
    // Copies the environment at construction, so the object has to be built after init() has set
    // TMPDIR; otherwise the child would look for the guard's names in another folder than the test
    // does.
    IdeProcess()
    {
        m_process.setProgram(QStringLiteral(ZORVIDE_PROGRAM));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child open its windows without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Its output in UTF-8 whatever the caller's locale (Russian help).
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        m_process.setProcessEnvironment(environment);
    }
    // A failed QVERIFY or QCOMPARE returns from the test function at once, and then only this
    // destructor ends the child. After an explicit end() it does nothing.
    ~IdeProcess() { end(); }

    QProcess &process() { return m_process; }
    void start(const QStringList &arguments)
    {
        m_process.setArguments(arguments);
        m_process.start();
    }
    // False on a timeout, but also when the program could not be started or had already been seen
    // to end, so call it once, right after start().
    bool finish() { return m_process.waitForFinished(ProcessTimeoutMs); }
    // Reading drains the process's buffer, so each call appends the new bytes to m_stderr and
    // returns everything since the start. That lets a test poll for a line and afterwards still
    // count it.
    QByteArray errorOutput()
    {
        m_stderr += m_process.readAllStandardError();
        return m_stderr;
    }
    // Plays the crash: SIGKILL cannot be caught, so the child gets no chance to clean up. The
    // state check matters, because processId() is 0 for a process that is not running, and ::kill
    // with 0 would signal the test's own process group. The wait makes sure the child is gone
    // before the test goes on.
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished(ProcessTimeoutMs);
        }
    }
    // Asks with terminate() first, so the child may end in its own way, and kills it only after
    // the timeout. In the worst case this takes two timeouts, 40 seconds.
    void end()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(ProcessTimeoutMs)) {
            m_process.kill();
            m_process.waitForFinished(ProcessTimeoutMs);
        }
    }

private:
    QProcess m_process;
    QByteArray m_stderr;
};

// Tells whether some process accepts connections under the instance key, not which one. The probe
// sends no bytes before it is aborted, so repeated polling puts no "show" into the first
// instance's log. With nobody listening it gives up after at most 200 ms.
bool serverListening()
{
    QLocalSocket probe;
    probe.connectToServer(SingleAppHandler::instanceKey());
    const bool connected = probe.waitForConnected(200);
    probe.abort();
    return connected;
}

// Searched for in a child's error output as the sign that a "show" arrived; it has to match the
// text the program logs.
const char *ShowLogLine = "another start asked to show this window";

} // namespace

// The process tests start a first child, wait until serverListening() sees it, start a second one,
// and judge the hand-over by exit codes and by ShowLogLine in the first one's error output. The
// framing tests use no child: they build a SingleAppHandler in this process and write to it
// through a QLocalSocket. Both kinds rely on init() for a fresh temporary folder, so no guard of
// an earlier test is met.
class InstanceTest : public QObject
{
    Q_OBJECT

private:
    // The temporary folder the test started with; each test function's own
    // is made there (made in the previous one's, it went with it).
    QString baseTempPath;
    // Declared before the sandbox, so it is destroyed after it and the folder outlives the
    // settings sandbox.
    std::unique_ptr<QTemporaryDir> tempDir;
    std::unique_ptr<SettingsSandbox> sandbox;
    // An instance that ended without cleaning up leaves its segment; a
    // normal start and end of the program removes it again.
    void clearLeftovers()
    {
        IdeProcess sweeper;
        sweeper.start({QStringLiteral("--version")});
        // On failure this returns from the helper only: the calling test is marked as failed but
        // runs on.
        QVERIFY(sweeper.finish());
    }

private slots:
    void initTestCase()
    {
        // Read once, before init() first changes TMPDIR, because QDir::tempPath() follows that
        // variable on Unix.
        baseTempPath = QDir::tempPath();
        // QSettings() without arguments finds its store by these two names. The tests write
        // UI/Language and Directory there for the child and read them back afterwards.
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
    }
    void init()
    {
        tempDir = std::make_unique<QTemporaryDir>(baseTempPath + QStringLiteral("/zorv-instance-XXXXXX"));
        QVERIFY(tempDir->isValid());
        qputenv("TMPDIR", QFile::encodeName(tempDir->path()));
        sandbox = std::make_unique<SettingsSandbox>();
    }
    // Releases the sandbox before the next init() builds its own; otherwise the new one would be
    // constructed while the old one still existed. Qt Test calls this after a failed test too.
    void cleanup() { sandbox.reset(); }

    void commandLine_data();
    void commandLine();
    void secondStartShowsFirst();
    void secondStartKeepsItsCommandLine_data();
    void secondStartKeepsItsCommandLine();
    void crashedFirstIsReplaced();
    void simultaneousStarts();
    void lineFraming_data();
    void lineFraming();
    void endlessLineIsDropped();
};

// Each text in "output" has to appear somewhere in standard output. An empty "errorOutput" means
// that the error output is not checked, not that it has to be empty.
void InstanceTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("storedLanguage"); // empty: none stored
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QString>("errorOutput");
    QTest::newRow("help") << QStringList{"--help"} << QString() << 0
                          << QStringList{"Velmora Zorv Integrated Development Environment.",
                                         "Displays help on commandline options.",
                                         "Reset all settings to their default value."}
                          << QString();
    QTest::newRow("short help") << QStringList{"-h"} << QString() << 0 << QStringList{"--reset"} << QString();
    QTest::newRow("version") << QStringList{"--version"} << QString() << 0 << QStringList{"ZorvIDE 0.2.2"}
                             << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << QString() << 1 << QStringList()
                                    << "Unknown option 'bogus'.";
    QTest::newRow("missing value") << QStringList{"--lang"} << QString() << 1 << QStringList()
                                   << "Missing value after '--lang'.";
    // The help and the errors speak the interface language: the one --lang
    // names, else the stored one; Qt's own texts of the parser too.
    const QStringList russianHelp{QStringLiteral("Интегрированная среда разработки Velmora Zorv."),
                                  QStringLiteral("Вывод справки по параметрам командной строки."),
                                  QStringLiteral("Сбросить все настройки к значениям по умолчанию."),
                                  QStringLiteral("Параметры:")};
    QTest::newRow("help, Russian stored") << QStringList{"--help"} << "ru_RU" << 0 << russianHelp << QString();
    QTest::newRow("help, --lang ru") << QStringList{"--lang", "ru", "--help"} << QString() << 0 << russianHelp
                                     << QString();
    // The help option comes first and en_US is stored, so Russian text can only come from an -l
    // that was read before the help was printed.
    QTest::newRow("help, -l ru after it") << QStringList{"-h", "-l", "ru"} << "en_US" << 0 << russianHelp
                                          << QString();
    QTest::newRow("help, --lang before the stored one")
        << QStringList{"--lang", "en_US", "--help"} << "ru_RU" << 0
        << QStringList{"Displays help on commandline options.", "Reset all settings to their default value."}
        << QString();
    QTest::newRow("unknown option, Russian") << QStringList{"--lang", "ru", "--bogus"} << QString() << 1
                                             << QStringList() << QStringLiteral("Неизвестный параметр «bogus».");
}

void InstanceTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, storedLanguage);
    QFETCH(int, exitCode);
    QFETCH(QStringList, output);
    QFETCH(QString, errorOutput);
    // The temporary QSettings writes its change out when it is destroyed at the end of this
    // statement, so the child started below finds the language.
    if (!storedLanguage.isEmpty())
        QSettings().setValue(QStringLiteral("UI/Language"), storedLanguage);
    IdeProcess ide;
    ide.start(arguments);
    QVERIFY(ide.finish());
    // Checked first, because the exit code means something only after a normal exit.
    QCOMPARE(ide.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(ide.process().exitCode(), exitCode);
    const QString printed = QString::fromUtf8(ide.process().readAllStandardOutput());
    for (const QString &text : output)
        QVERIFY2(printed.contains(text), qPrintable(text + QStringLiteral(" not in:\n") + printed));
    if (!errorOutput.isEmpty())
        QVERIFY2(QString::fromUtf8(ide.errorOutput()).contains(errorOutput), ide.errorOutput().constData());
    // A command line that ends the process stores nothing, --lang included.
    QSettings settings;
    // A missing key reads as an empty string, so one comparison covers both cases: "--lang ru
    // --help" with nothing stored expects "", and a row with "ru_RU" stored expects it unchanged.
    QCOMPARE(settings.value(QStringLiteral("UI/Language")).toString(), storedLanguage);
    // Ending early leaves no guard behind: the next start is a first instance.
    QVERIFY(!serverListening());
}

void InstanceTest::secondStartShowsFirst()
{
    IdeProcess first;
    first.start({});
    // Without this wait the second child could win the race and become the first instance itself.
    QVERIFY(waitUntil(serverListening, ProcessTimeoutMs));

    IdeProcess second;
    second.start({QStringLiteral("--lang"), QStringLiteral("ru")}); // a second start's language is not stored
    QVERIFY(second.finish());
    QCOMPARE(second.process().exitCode(), 0);
    // The second child may end before the first has logged the request, so its exit alone does not
    // prove the hand-over.
    QVERIFY(waitUntil([&]() { return first.errorOutput().contains(ShowLogLine); }, ProcessTimeoutMs));
    QCOMPARE(first.errorOutput().count(ShowLogLine), 1);
    QCOMPARE(first.process().state(), QProcess::Running);
    // Only a Russian value is ruled out: the running first instance may have stored some other
    // language.
    QVERIFY(!QSettings().value(QStringLiteral("UI/Language")).toString().startsWith(QStringLiteral("ru")));

    // End the child before sweeping: its segment is a leftover only once its owner is gone.
    first.end();
    clearLeftovers();
}

// An empty text is contained in any string, so a row with an empty "output" or "errorOutput"
// checks nothing on that stream.
void InstanceTest::secondStartKeepsItsCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errorOutput");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Reset all settings to their default value." << QString();
    QTest::newRow("version") << QStringList{"--version"} << 0 << "ZorvIDE 0.2.2" << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 1 << QString() << "Unknown option 'bogus'.";
    QTest::newRow("reset") << QStringList{"--reset"} << 1 << QString()
                           << "ZorvIDE: The settings cannot be reset while ZorvIDE runs. Close it, then try again.";
    QTest::newRow("reset, Russian") << QStringList{"--lang", "ru", "--reset"} << 1 << QString()
                                    << QStringLiteral("Нельзя сбросить настройки, пока работает ZorvIDE");
}

// Help, version, command-line errors and the reset belong to the process
// that was given them, also while another instance runs: that one is not
// asked to show, and its settings stay as they are.
void InstanceTest::secondStartKeepsItsCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errorOutput);
    // A marker in the store: a reset carried out despite the running instance would lose it.
    QSettings().setValue(QStringLiteral("Directory"), QStringLiteral("/kept"));
    IdeProcess first;
    first.start({});
    QVERIFY(waitUntil(serverListening, ProcessTimeoutMs));

    IdeProcess second;
    second.start(arguments);
    QVERIFY(second.finish());
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), exitCode);
    const QString printed = QString::fromUtf8(second.process().readAllStandardOutput());
    QVERIFY2(printed.contains(output), qPrintable(printed));
    QVERIFY2(QString::fromUtf8(second.errorOutput()).contains(errorOutput), second.errorOutput().constData());
    QSettings settings;
    // QSettings caches values within a process; sync() loads what another process may have written
    // since.
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("Directory")).toString(), QStringLiteral("/kept"));
    // Nothing was handed to the running instance.
    pumpEvents(300);
    // A missing line cannot be waited for, so the 300 ms above give the first instance time to log
    // a wrong hand-over before this looks.
    QVERIFY2(!first.errorOutput().contains(ShowLogLine), first.errorOutput().constData());
    QCOMPARE(first.process().state(), QProcess::Running);

    first.end();
    clearLeftovers();
}

void InstanceTest::crashedFirstIsReplaced()
{
    {
        IdeProcess crashed;
        crashed.start({});
        QVERIFY(waitUntil(serverListening, ProcessTimeoutMs));
        crashed.kill();
    }
    // The crashed process's names may still exist, but nobody accepts connections under them any
    // more.
    QVERIFY(!serverListening());

    IdeProcess first;
    first.start({});
    // Listening again means that the new start took over the names left behind instead of handing
    // "show" to a dead instance.
    QVERIFY(waitUntil(serverListening, ProcessTimeoutMs));
    QCOMPARE(first.process().state(), QProcess::Running);

    // A further start checks that the replacement also receives hand-overs, not just that it runs.
    IdeProcess second;
    second.start({});
    QVERIFY(second.finish());
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY(waitUntil([&]() { return first.errorOutput().contains(ShowLogLine); }, ProcessTimeoutMs));

    first.end();
    clearLeftovers();
}

// There is deliberately no wait between the two starts, so either child may become the first
// instance and the test sorts out the roles afterwards.
void InstanceTest::simultaneousStarts()
{
    IdeProcess one;
    IdeProcess two;
    one.start({});
    two.start({});
    // Exactly one of them hands over and ends; the other stays and shows.
    QVERIFY(waitUntil([&]() {
        return one.process().state() == QProcess::NotRunning || two.process().state() == QProcess::NotRunning;
    }, ProcessTimeoutMs));
    // If "one" has ended, "running" is "two", and the other way round. Had both ended, "ended"
    // would be "one" and the final state check on "two" would fail.
    IdeProcess &ended = one.process().state() == QProcess::NotRunning ? one : two;
    IdeProcess &running = &ended == &one ? two : one;
    QCOMPARE(ended.process().exitCode(), 0);
    QVERIFY(waitUntil([&]() { return running.errorOutput().contains(ShowLogLine); }, ProcessTimeoutMs));
    QCOMPARE(running.process().state(), QProcess::Running);

    running.end();
    clearLeftovers();
}

// Each byte array is one write to the socket, so a row decides where a line is cut in transit.
void InstanceTest::lineFraming_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("one line") << QList<QByteArray>{"show\n"} << QStringList{"show"};
    QTest::newRow("split inside the word") << QList<QByteArray>{"sh", "ow\n"} << QStringList{"show"};
    QTest::newRow("empty line vanishes") << QList<QByteArray>{"one\n\ntwo\n"} << QStringList{"one", "two"};
    QTest::newRow("leading empty line") << QList<QByteArray>{"\nshow\n"} << QStringList{"show"};
    // Text without its line feed is never reported, not even when the client disconnects.
    QTest::newRow("no final line feed") << QList<QByteArray>{"show"} << QStringList{};
    // The length 12 is needed, since a plain literal would end at the zero byte: 4 bytes "show",
    // the zero, 6 bytes "hidden" and the line feed. Neither "hidden" nor the extra line feed of
    // the second write may show up as a message.
    QTest::newRow("text after a zero byte") << QList<QByteArray>{QByteArray("show\0hidden\n", 12), "\n"}
                                            << QStringList{"show"};
    // Six Cyrillic letters of two bytes each; decoding byte by byte would give twelve characters
    // instead.
    QTest::newRow("utf-8") << QList<QByteArray>{"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\n"}
                           << QStringList{QStringLiteral("привет")};
}

void InstanceTest::lineFraming()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, messages);
    SingleAppHandler guard;
    QVERIFY(guard.isFirstInstance());
    // Connected before the client writes, as a spy records only signals emitted after its
    // creation.
    QSignalSpy received(&guard, &SingleAppHandler::incomingMessage);

    QLocalSocket client;
    client.connectToServer(SingleAppHandler::instanceKey());
    QVERIFY(client.waitForConnected(5000));
    // Guard and client share this thread, so the guard reads only while events are processed.
    // Written without a pause, "sh" and "ow\n" could arrive as one piece and the split would go
    // untested.
    for (const QByteArray &bytes : writes) {
        client.write(bytes);
        QVERIFY(client.waitForBytesWritten(5000));
        // Let the guard read each write on its own.
        QTest::qWait(50);
    }
    // Disconnecting before the messages are collected gives unfinished text its last chance to be
    // reported wrongly.
    client.disconnectFromServer();
    QTest::qWait(50);
    QStringList got;
    for (const QList<QVariant> &arguments : received)
        got << arguments.at(0).toString();
    QCOMPARE(got, messages);
}

void InstanceTest::endlessLineIsDropped()
{
    SingleAppHandler guard;
    QVERIFY(guard.isFirstInstance());
    QSignalSpy received(&guard, &SingleAppHandler::incomingMessage);
    QLocalSocket client;
    client.connectToServer(SingleAppHandler::instanceKey());
    QVERIFY(client.waitForConnected(5000));
    // 100 bytes over the limit and no line feed, so the guard can neither complete a line nor go
    // on collecting.
    client.write(QByteArray(SingleAppHandler::MaxPendingText + 100, 'x'));
    QVERIFY(client.waitForBytesWritten(5000));
    // The client never disconnects itself, so reaching this state means that the guard closed the
    // connection.
    QVERIFY(waitUntil([&]() { return client.state() == QLocalSocket::UnconnectedState; }, 5000));
    QCOMPARE(received.count(), 0);

    // Another client is still heard.
    SingleAppHandler later;
    later.sendMessage(QStringLiteral("show"));
    QVERIFY(waitUntil([&]() { return received.count() == 1; }, 5000));
    // The exact match also shows that none of the dropped "x" bytes were carried over into the
    // next client's line.
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("show"));
}

QTEST_MAIN(InstanceTest)
#include "tst_instance.moc"
