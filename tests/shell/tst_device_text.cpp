// Device text that never ends, from a scripted device on loopback TCP: the
// log and the chat keep their newest lines, far more than a day's work, and
// drop the oldest; the log still follows its end.
#include "AppIdentity.h"
#include "QChatLabel.h"
#include "ShellResources.h"
#include "TestSupport.h"
#include "WindowFixture.h"

#include <QListWidget>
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

    void logKeepsItsNewestLines();
    void chatKeepsItsNewestMessages();
};

// 22,500 lines of script text: the log holds at most 20,000 lines (at least
// 18,000 once it has dropped some), the newest in order without a gap, and
// shows the last.
void DeviceTextTest::logKeepsItsNewestLines()
{
    const int lines = 22500;
    for (int i = 0; i < lines; ++i)
        device->push(TextPort, numbered("line", i));
    device->flush();
    const QString last = QStringLiteral("PLC: ") + QString::fromLatin1(numbered("line", lines - 1));
    QTextDocument *log = probe->ui()->logBrowser->document();
    QVERIFY(waitUntil([&] { return log->lastBlock().text() == last; }, FloodWaitMs));

    QVERIFY2(log->blockCount() <= 20000 && log->blockCount() >= 18000, qPrintable(QString::number(log->blockCount())));
    int expected = lines - log->blockCount();
    for (QTextBlock block = log->firstBlock(); block.isValid(); block = block.next())
        QCOMPARE(block.text(), QStringLiteral("PLC: ") + QString::fromLatin1(numbered("line", expected++)));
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
