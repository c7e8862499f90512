// Device text that never ends, from a scripted device on loopback TCP: the
// window keeps answering and a halt reaches the device mid-flood; the log
// shows the text a batch at a time, its newest lines, and tells what it
// passed over; the log and the chat keep their newest lines, far more than a
// day's work, and drop the oldest; the log still follows its end.
#include "AppIdentity.h"
#include "QChatLabel.h"
#include "ShellResources.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

using namespace VyDevice;

namespace {

constexpr int FloodWaitMs = 50000;

QByteArray numbered(const char *what, int i)
{
    return QByteArray(what) + ' ' + QByteArray::number(i).rightJustified(6, '0');
}

QString logLine(int i)
{
    return QStringLiteral("PLC: ") + QString::fromLatin1(numbered("line", i));
}

// Walks the log's lines of device text: each is the next numbered line or a
// note of how many were not shown. The first number, the next one expected,
// and the first fault, if any.
struct TextLines
{
    int first = -1;
    int next = -1;
    int notes = 0;
    QString fault;

    explicit TextLines(QTextDocument *log)
    {
        static const QRegularExpression note(QStringLiteral("^Lines of device text not shown: (\\d+)$"));
        for (QTextBlock block = log->firstBlock(); block.isValid() && fault.isEmpty(); block = block.next()) {
            const QString text = block.text();
            const QRegularExpressionMatch skipped = note.match(text);
            if (skipped.hasMatch()) {
                ++notes;
                if (next >= 0)
                    next += skipped.captured(1).toInt();
                continue;
            }
            if (!text.startsWith(QStringLiteral("PLC: line ")))
                continue;
            const int number = text.mid(10).toInt();
            if (next >= 0 && number != next)
                fault = QStringLiteral("%1 where %2 was due").arg(text, logLine(next));
            if (first < 0)
                first = number;
            next = number + 1;
        }
    }
};

VyHalPacket textPacket(const QByteArray &payload)
{
    VyHalPacket packet;
    packet.setDstPort(HostPort);
    packet.setSrcPort(TextPort);
    packet.setSource(0x0042);
    packet.setDestination(0x0042);
    packet.setPayload(payload, VyHalKey{});
    return packet;
}

} // namespace

class DeviceTextTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;
    VyASMWindowDeviceProbe *probe = nullptr;
    FakeDevice *device = nullptr;

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
        initShellResources();
    }
    void init()
    {
        fixture = std::make_unique<WindowFixture>();
        QVERIFY(fixture->isValid());
        WindowFixture::WindowOptions options;
        options.shortWaits = true;
        fixture->openWindow(options);
        probe = &fixture->probe();
        device = &fixture->device();
        // A device with a running script: Launch stops it.
        device->script = FakeDevice::defaultScript(100, 0);
        QVERIFY(fixture->connectDevice());
        QVERIFY(waitUntil([&] { return fixture->log().contains(QStringLiteral("Connected to 0042h")) && fixture->idle(); }));
    }
    void cleanup()
    {
        fixture->destroyWindow();
        QCOMPARE(fixture->dialogs().unexpectedCount(), 0);
        probe = nullptr;
        device = nullptr;
        fixture.reset();
    }

    void aFloodLeavesTheWindowAnswering();
    void aBatchShowsItsNewestLines();
    void theLogIsCutOncePerBatch();
    void logKeepsItsNewestLines();
    void chatKeepsItsNewestMessages();
};

// 150,000 lines as fast as the loopback takes them. The window reads them a
// step per turn of its event loop (a repeating zero timer keeps firing in
// between), Stop clicked early in the flood reaches the device long before
// the flood is read, its reply is taken behind the flood without the reply
// timer giving up, and the log ends with the newest line, every line shown
// or told as not shown.
void DeviceTextTest::aFloodLeavesTheWindowAnswering()
{
    QVERIFY(probe->ui()->actionLaunch->isEnabled());
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmRunning));
    const int lines = 150000;
    qint64 floodBytes = 0;
    {
        SlipBuffer slip;
        slip.setCrc8(true);
        for (int i = 0; i < lines; ++i)
            floodBytes += slip.encode(textPacket(numbered("line", i)).serialize()).size();
    }
    VyHalAbstractMessenger *messenger = probe->messenger();
    QVERIFY(messenger);
    const qint64 start = messenger->inputHandled();
    for (int i = 0; i < lines; ++i)
        device->push(TextPort, numbered("line", i));

    int turns = 0;
    qint64 seen = start;
    qint64 mostPerTurn = 0;
    qint64 handledAtStop = -1;
    qint64 handledWhenStopArrived = -1;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&]() {
        ++turns;
        const qint64 handled = messenger->inputHandled();
        mostPerTurn = qMax(mostPerTurn, handled - seen);
        seen = handled;
        // The device sends as fast as the line takes it.
        device->flush();
        if (handledAtStop < 0 && handled - start > floodBytes / 10) {
            handledAtStop = handled - start;
            probe->ui()->actionLaunch->trigger();
        }
        if (handledWhenStopArrived < 0 && device->count(CmdVmControl, VmStop) > 0)
            handledWhenStopArrived = handled - start;
    });
    turn.start(0);
    device->flush();
    QTextDocument *log = probe->ui()->logBrowser->document();
    const QString stopped = QStringLiteral("The virtual machine has been stopped");
    QVERIFY(waitUntil([&] { return log->lastBlock().text() == stopped; }, FloodWaitMs));
    QVERIFY(waitUntil([&] { return fixture->idle(); }));
    turn.stop();
    // The reply came behind the flood, and is shown behind it.
    QCOMPARE(log->lastBlock().previous().text(), logLine(lines - 1));

    QVERIFY(handledAtStop > 0);
    QVERIFY2(handledWhenStopArrived >= 0 && handledWhenStopArrived < floodBytes / 2,
             qPrintable(QStringLiteral("%1 of %2").arg(handledWhenStopArrived).arg(floodBytes)));
    QCOMPARE(device->count(CmdVmControl, VmStop), 1);
    QVERIFY2(mostPerTurn <= VyHalAbstractMessenger::ReadStep, qPrintable(QString::number(mostPerTurn)));
    QVERIFY(turns > floodBytes / VyHalAbstractMessenger::ReadStep);
    QCOMPARE(messenger->inputHandled() - start, floodBytes + [&] {
        // The halt's reply came behind the flood.
        SlipBuffer slip;
        slip.setCrc8(true);
        VyHalPacket reply = textPacket(makeCommandPayload(CmdVmControl, VmStop, QByteArray()));
        reply.setSrcPort(ControlPort);
        return qint64(slip.encode(reply.serialize()).size());
    }());
    QCOMPARE(probe->vmRunState(), int(VyASMWindow::VmHalted));
    QVERIFY(probe->messenger());

    const TextLines shown(log);
    QVERIFY2(shown.fault.isEmpty(), qPrintable(shown.fault));
    QCOMPARE(shown.next, lines);
    QCOMPARE(probe->ui()->msgZorvRxDataEdit->text(), QString::fromLatin1(numbered("line", lines - 1)));
    QVERIFY(log->blockCount() <= 20000);
}

// More lines than a batch shows come between two showings: the log shows
// the newest and tells how many it passed over; the message page shows the
// newest.
void DeviceTextTest::aBatchShowsItsNewestLines()
{
    QTextBrowser *view = probe->ui()->logBrowser;
    view->clear();
    const int shownLines = VyASMWindowDeviceProbe::deviceTextBatchLines();
    const int lines = shownLines + 500;
    for (int i = 0; i < lines; ++i)
        probe->dispatch(textPacket(numbered("line", i)));
    probe->showDeviceTextBatch();
    QTextDocument *log = view->document();
    QCOMPARE(log->blockCount(), shownLines + 1);
    QCOMPARE(log->firstBlock().text(), QStringLiteral("Lines of device text not shown: 500"));
    const TextLines shown(log);
    QVERIFY2(shown.fault.isEmpty(), qPrintable(shown.fault));
    QCOMPARE(shown.first, 500);
    QCOMPARE(shown.next, lines);
    QCOMPARE(probe->ui()->msgZorvRxDataEdit->text(), QString::fromLatin1(numbered("line", lines - 1)));
    QVERIFY(probe->ui()->actionLog->isChecked());

    // A line of the window's own comes after the text that came before it.
    probe->dispatch(textPacket("before"));
    probe->dispatch(textPacket("  spaced\tand\r\nbroken\n"));
    probe->ui()->actionTime_Sync->setEnabled(true);
    probe->ui()->actionTime_Sync->trigger();
    QCOMPARE(log->lastBlock().previous().previous().text(), QStringLiteral("PLC: before"));
    QCOMPARE(log->lastBlock().previous().text(), QStringLiteral("PLC: spaced and broken"));
    QVERIFY(!probe->deviceTextTimer().isActive());
}

// The log keeps at most 20,000 lines: a batch that takes it past them cuts
// it once, to 18,000, and the lines of the next batches are kept until the
// limit again.
void DeviceTextTest::theLogIsCutOncePerBatch()
{
    QTextBrowser *view = probe->ui()->logBrowser;
    view->clear();
    QTextDocument *log = view->document();
    const int most = VyASMWindowDeviceProbe::deviceTextBatchLines();
    int sent = 0;
    auto batch = [&](int count) {
        for (int i = 0; i < count; ++i)
            probe->dispatch(textPacket(numbered("line", sent++)));
        probe->showDeviceTextBatch();
    };
    auto fillTo = [&](int count) {
        while (log->blockCount() + most <= count)
            batch(most);
        batch(count - log->blockCount());
    };
    batch(1);
    fillTo(19998);
    QCOMPARE(log->blockCount(), 19998);
    batch(5);
    QCOMPARE(log->blockCount(), 18000);
    QCOMPARE(log->firstBlock().text(), logLine(sent - 18000));
    QCOMPARE(log->lastBlock().text(), logLine(sent - 1));
    batch(1);
    QCOMPARE(log->blockCount(), 18001);
    fillTo(20000);
    QCOMPARE(log->blockCount(), 20000);
    batch(1);
    QCOMPARE(log->blockCount(), 18000);
    const TextLines shown(log);
    QVERIFY2(shown.fault.isEmpty(), qPrintable(shown.fault));
    QCOMPARE(shown.notes, 0);
    QCOMPARE(shown.next, sent);
}

// 22,500 lines of script text at once: the log holds at most 20,000 lines,
// the newest in order, each gap told by how many lines it skipped, and shows
// the last.
void DeviceTextTest::logKeepsItsNewestLines()
{
    const int lines = 22500;
    for (int i = 0; i < lines; ++i)
        device->push(TextPort, numbered("line", i));
    device->flush();
    QTextDocument *log = probe->ui()->logBrowser->document();
    QVERIFY(waitUntil([&] { return log->lastBlock().text() == logLine(lines - 1); }, FloodWaitMs));

    QVERIFY2(log->blockCount() <= 20000, qPrintable(QString::number(log->blockCount())));
    const TextLines shown(log);
    QVERIFY2(shown.fault.isEmpty(), qPrintable(shown.fault));
    QCOMPARE(shown.next, lines);
    QVERIFY(!probe->log().contains(QStringLiteral("PLC: line 000000")));

    QTextBrowser *view = probe->ui()->logBrowser;
    QVERIFY(view->isVisible());
    QScrollBar *bar = view->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
}

// 2,050 messages of another host: the chat keeps the newest 2,000 bubbles,
// and the dropped ones are deleted.
void DeviceTextTest::chatKeepsItsNewestMessages()
{
    const int messages = 2050;
    for (int i = 0; i < messages; ++i)
        device->push(HostPort, numbered("message", i), 0x0077);
    device->flush();
    QListWidget *chat = probe->ui()->chatBrowser;
    auto bubble = [chat](int row) { return qobject_cast<QChatLabel *>(chat->itemWidget(chat->item(row))); };
    const QString last = QString::fromLatin1(numbered("message", messages - 1));
    QVERIFY(waitUntil([&] { return chat->count() > 0 && bubble(chat->count() - 1)->text() == last; }, FloodWaitMs));

    QCOMPARE(chat->count(), 2000);
    for (int row = 0; row < chat->count(); ++row)
        QCOMPARE(bubble(row)->text(), QString::fromLatin1(numbered("message", messages - 2000 + row)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(chat->findChildren<QChatLabel *>().size(), 2000);
}

QTEST_MAIN(DeviceTextTest)
#include "tst_device_text.moc"
