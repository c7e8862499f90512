/*
 * Tests the driver that runs velmora-zdb to turn a compiled image into a JSON document. A test
 * sets the program, calls run() with image bytes or a file path, runs the event loop until
 * finished arrives and then looks at document() and the reported errors. Where a message box is
 * expected, a DialogRecorder gets its answer before the run, so the box cannot hold up the test.
 */
#include "ChildProcTestSupport.h"

#include "DialogRecorder.h"
#include "ZorvDisassembler.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace childproc;

// velmora-zdb run as the disassembler on an image zorvc compiled at build time.
class DisassemblerTest : public QObject
{
    Q_OBJECT

private:
    static QByteArray image() { return readFile(QStringLiteral(CHILDPROC_IMAGE)); }

    static QStringList texts(const QSignalSpy &spy)
    {
        QStringList all;
        for (const QList<QVariant> &args : spy)
            all << args.at(0).toString();
        return all;
    }

    // Checks the parts of the document the debugger page reads.
    static void verifyDocument(const QByteArray &bytes)
    {
        // A failed check in this helper returns only from the helper; the caller goes on, with the
        // test already marked as failed.
        QJsonParseError parseError{};
        const QJsonObject document = QJsonDocument::fromJson(bytes, &parseError).object();
        QCOMPARE(parseError.error, QJsonParseError::NoError);

        const QJsonObject table = document.value("table").toObject();
        // JSON numbers are doubles in Qt. A missing key is undefined, so isDouble() also catches
        // an absent vector, which toInt() would turn into 0.
        for (const char *vector : {"main", "exti", "msg", "ack", "segv", "bss"})
            QVERIFY2(table.value(vector).isDouble(), vector);
        QVERIFY(table.value("main").toInt() >= 36);

        const QJsonArray text = document.value("text").toArray();
        QVERIFY(text.size() > 10);
        // Starting at -1 lets the first instruction lie at address 0, while each later address
        // must be greater than the one before.
        int previous = -1;
        for (const QJsonValue &value : text) {
            const QJsonObject instruction = value.toObject();
            QVERIFY(instruction.value("EIP").toInt() > previous);
            previous = instruction.value("EIP").toInt();
            // The default of -1 makes a missing or non-numeric opcode fail the lower bound; the
            // usual default of 0 would pass.
            QVERIFY(instruction.value("opcode").toInt(-1) >= 0 && instruction.value("opcode").toInt() <= 255);
            QVERIFY(!instruction.value("opname").toString().isEmpty());
            QVERIFY(instruction.value("args").isArray());
        }

        // Stays empty when there is no DS extension, and the comparison of the file list then
        // fails.
        QJsonObject debug;
        for (const QJsonValue &extension : document.value("extensions").toArray()) {
            if (extension.toObject().value("type").toString() == "DS")
                debug = extension.toObject().value("data").toObject();
        }
        QCOMPARE(debug.value("files").toArray(), QJsonArray{"counter.zos"});
        const QJsonArray locations = debug.value("debug_loc").toArray();
        QVERIFY(!locations.isEmpty());
        const QJsonObject first = locations.first().toObject();
        QVERIFY(first.value("end").toInt() > first.value("start").toInt());
        // The index points into the file list, whose only entry is counter.zos. The default of -1
        // keeps a missing index from passing as 0.
        QCOMPARE(first.value("idx").toInt(-1), 0);
        QVERIFY(first.value("from").toObject().value("line").toInt() >= 1);
        QVERIFY(first.value("to").toObject().value("column").toInt() >= 1);
    }

private slots:
    void imageBytesAndImageFileGiveTheSameDocument()
    {
        QVERIFY2(image().size() > 36, "test image missing: " CHILDPROC_IMAGE);
        ZorvDisassembler disassembler;
        disassembler.setProgram(velmoraProgram());
        QSignalSpy finished(&disassembler, &ZorvDisassembler::finished);
        QSignalSpy error(&disassembler, &ZorvDisassembler::error);

        disassembler.run(image());
        QVERIFY(disassembler.isRunning());
        QVERIFY(waitUntil([&] { return finished.count() == 1; }, ChildWaitMs));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(!disassembler.isRunning());
        verifyDocument(disassembler.document());
        // Kept as a copy, because the next run of the same driver replaces the document.
        const QByteArray fromBytes = disassembler.document();

        disassembler.run(QStringLiteral(CHILDPROC_IMAGE));
        QVERIFY(waitUntil([&] { return finished.count() == 2; }, ChildWaitMs));
        QCOMPARE(finished.at(1).at(0).toBool(), true);
        QCOMPARE(disassembler.document(), fromBytes);
        QCOMPARE(texts(error), QStringList());
    }

    void failedRunsLeaveNoDocument_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("line");
        // One byte short of the 36 that the message asks for.
        QTest::newRow("35-byte image") << image().left(35) << "Input is invalid - at least 36 bytes expected";
        QTest::newRow("no bytes") << QByteArray() << "Input is invalid - at least 36 bytes expected";
        QByteArray badMagic = image();
        badMagic[2] = 0;
        // The image keeps its full length, so it fails for its content and not its size. An empty
        // line means that the test wants some error but does not compare its text.
        QTest::newRow("bad magic") << badMagic << "";
    }

    void failedRunsLeaveNoDocument()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, line);
        ZorvDisassembler disassembler;
        disassembler.setProgram(velmoraProgram());
        QSignalSpy finished(&disassembler, &ZorvDisassembler::finished);
        QSignalSpy error(&disassembler, &ZorvDisassembler::error);
        // A good run comes first so that there is a document to lose; on a fresh driver the check
        // for an empty document would pass without proving anything.
        disassembler.run(image());
        QVERIFY(waitUntil([&] { return finished.count() == 1; }, ChildWaitMs));
        QVERIFY(!disassembler.document().isEmpty());

        disassembler.run(input);
        QVERIFY(waitUntil([&] { return finished.count() == 2; }, ChildWaitMs));
        QCOMPARE(finished.at(1).at(0).toBool(), false);
        QVERIFY2(disassembler.document().isEmpty(), "a stale document would reach the debugger page");
        QVERIFY(!error.isEmpty());
        if (!line.isEmpty())
            QVERIFY2(texts(error).contains(line), qPrintable(texts(error).join('|')));
    }

    void missingProgramShowsABox_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("empty path") << QString();
        QTest::newRow("no such file") << QStringLiteral("/nonexistent/velmora-zdb");
        // The folder and the image file below do exist, so looking only for existence would not be
        // enough to give the message the test expects.
        QTest::newRow("a folder") << QDir::tempPath();
        QTest::newRow("not executable") << QStringLiteral(CHILDPROC_IMAGE);
    }

    void missingProgramShowsABox()
    {
        QFETCH(QString, program);
        ZorvDisassembler disassembler;
        disassembler.setProgram(program);
        QSignalSpy finished(&disassembler, &ZorvDisassembler::finished);
        DialogRecorder answerer;
        answerer.press(QMessageBox::Ok);
        disassembler.run(image());
        QVERIFY(waitUntil([&] { return answerer.pending() == 0; }, ChildWaitMs));
        QCOMPARE(answerer.unexpectedCount(), 0);
        QCOMPARE(answerer.records().last().title, QStringLiteral("Disassembler"));
        QCOMPARE(answerer.records().last().text, QStringLiteral("Local debugger executable is missing"));
        QCOMPARE(answerer.records().last().icon, int(QMessageBox::Warning));
        // A run that could not start still reports its end once, as failed, so whoever waits for
        // finished is not left waiting.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(!disassembler.isRunning());
    }

    void defaultProgramLivesBesideTheApplication()
    {
        ZorvDisassembler disassembler;
        QCOMPARE(disassembler.program(), QCoreApplication::applicationDirPath() + "/velmora-zdb");
    }

    void secondRunWhileRunningIsRefused()
    {
        ZorvDisassembler disassembler;
        disassembler.setProgram(velmoraProgram());
        QSignalSpy finished(&disassembler, &ZorvDisassembler::finished);
        DialogRecorder answerer;
        answerer.press(QMessageBox::Ok);
        disassembler.run(image());
        // The first run has had no time to end, so this call is refused with a box. The refusal
        // emits finished too, which is why two signals are awaited below.
        disassembler.run(image());
        QVERIFY(waitUntil([&] { return answerer.pending() == 0; }, ChildWaitMs));
        QCOMPARE(answerer.records().last().title, QStringLiteral("Disassembler"));
        QCOMPARE(answerer.records().last().text, QStringLiteral("The disassembler process is still running. Please wait"));
        QVERIFY(waitUntil([&] { return finished.count() == 2; }, ChildWaitMs));
        // One refusal and the undisturbed first run; the first may end while
        // the box is still open, so their order is not fixed.
        QCOMPARE(finished.at(0).at(0).toBool() + finished.at(1).at(0).toBool(), 1);
        // The refused call must not have cleared or replaced the result of the first run.
        verifyDocument(disassembler.document());
        QCOMPARE(answerer.unexpectedCount(), 0);
    }

    void destroyingTheDriverEndsAHungRun()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("pid");
        // Arguments are "-j -d" and nothing else: the stand-in takes its pid file from the environment.
        qputenv("CHILDPROC_PID_FILE", pidFile.toLocal8Bit());
        auto disassembler = std::make_unique<ZorvDisassembler>();
        // The shell writes its own pid, and exec keeps that pid for sleep, so the file names the
        // process that has to disappear.
        disassembler->setProgram(writeScript(dir.filePath("hung-tool"), "echo $$ > \"$CHILDPROC_PID_FILE\"\nexec sleep 60"));
        // Ten minutes is far longer than the 60 seconds of sleep, so the driver's own time limit
        // cannot be what ends the process.
        disassembler->setRunTimeout(10 * 60 * 1000);
        disassembler->run(image());
        // Waits for content and not for the file, since the shell creates it empty before echo
        // writes the number.
        QVERIFY(waitUntil([&] { return !readFile(pidFile).trimmed().isEmpty(); }, ChildWaitMs));
        // The child has its own copy of the environment by now, so later tests need not see the
        // variable.
        qunsetenv("CHILDPROC_PID_FILE");
        const qint64 pid = readFile(pidFile).trimmed().toLongLong();
        disassembler.reset();
        QVERIFY(processGone(pid));
    }
};

// Creates the QApplication that the message boxes need. The class is declared in this source file,
// so the moc output has to be included after it.
QTEST_MAIN(DisassemblerTest)
#include "tst_childproc_disassembler.moc"
