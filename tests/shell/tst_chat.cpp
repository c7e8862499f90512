// Chat: addresses, receipts and their checksum, the bubbles' delivery state,
// two IDE windows talking over loopback UDP, the HTML save and pictures.
#include "AppIdentity.h"
#include "ChatAdvancedForm.h"
#include "ChatCodec.h"
#include "DialogRecorder.h"
#include "Gallery.h"
#include "QChatLabel.h"
#include "QFoldWidget.h"
#include "SettingsSandbox.h"
#include "VyHalUDPMessenger.h"
#include "WindowFixture.h"
#include "WindowProbe.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUdpSocket>

#include <memory>

namespace {

// Looks through the whole tree below the parent by object name. The warning names a widget that
// was renamed or has another type, since callers use the result without a check.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *object = parent->findChild<T *>(QString::fromLatin1(name));
    if (!object)
        qWarning("no child %s", name);
    return object;
}

// Returns the bubbles in row order, so at(0) is the first message. The widgets belong to the list,
// so the tests ask again after each change instead of keeping the result.
QList<QChatLabel *> bubbles(VyASMWindow &window)
{
    QList<QChatLabel *> list;
    auto *browser = child<QListWidget>(&window, "chatBrowser");
    for (int i = 0; i < browser->count(); ++i)
        list << qobject_cast<QChatLabel *>(browser->itemWidget(browser->item(i)));
    return list;
}

quint16 freeUdpPort()
{
    // Binding to port 0 lets the system choose. The socket closes on return, which frees the
    // number for the messenger that is opened next.
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// Ticks the advanced options' check box as a user would.
void setAdvanced(VyASMWindow *window, bool on)
{
    // The box is looked up inside the group, so a fold box of another group is not taken by
    // mistake. A click toggles it, hence the comparison first.
    auto *check = child<QFoldWidget>(window, "chatAdvancedGroup")->findChild<QCheckBox *>(QStringLiteral("foldCheck"));
    if (check->isChecked() != on)
        check->click();
}


// One IDE window with its own UDP messenger on 127.0.0.1, addressed as a device.
struct Host
{
    std::unique_ptr<VyASMWindow> window;
    std::unique_ptr<VyHalUDPMessenger> messenger;
    // Serves as both device and relay address when the window is attached.
    quint16 address = 0;

    ~Host()
    {
        // Members are destroyed in reverse order, the messenger before the window. Detaching first
        // keeps the window from holding a pointer to a deleted messenger.
        if (window)
            VyASMWindowProbe::detach(*window);
        if (messenger)
            messenger->close();
    }
    // Goes through the widgets a user works with, so address parsing, refusals and the clearing of
    // the text field are covered too.
    void send(const QString &to, const QString &text)
    {
        child<QLineEdit>(window.get(), "chatAddressEdit")->setText(to);
        child<QLineEdit>(window.get(), "chatMsgEdit")->setText(text);
        child<QToolButton>(window.get(), "chatSendTool")->click();
    }
    // Received packets wait in the messenger until this call, so a test decides when a host sees
    // them. Returns how many were waiting.
    int pump() { return VyASMWindowProbe::pump(*window, *messenger); }
};

} // namespace

// Tests chat from the bottom up: first the codec functions and single bubbles, which need no
// window, then pairs of windows built by makePair(). In the pair tests nothing moves by itself:
// one host sends, the other pumps, which shows the message and sends the receipt, and the first
// pumps again to take that receipt. Each test function and data row gets a fresh settings sandbox
// from init().
class ChatTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsSandbox> sandbox;

    // Two hosts whose messengers send to each other's port.
    void makePair(Host &a, Host &b)
    {
        // Host a receives on portA and sends to portB, host b the other way round.
        const quint16 portA = freeUdpPort();
        const quint16 portB = freeUdpPort();
        a.address = 0x1234;
        // The same as decimal 66, so tests reach this host as "0042h" or as "66".
        b.address = 0x0042;
        for (Host *host : {&a, &b}) {
            const bool first = host == &a;
            // Both hosts share one settings store, so the local port is written anew just before
            // each host's window and messenger are made.
            QSettings().setValue(QStringLiteral("RemoteUDP/MeshPort"), first ? portA : portB);
            host->window = std::make_unique<VyASMWindow>();
            host->messenger = std::make_unique<VyHalUDPMessenger>();
            QVERIFY(host->messenger->open(QStringLiteral("127.0.0.1:%1").arg(first ? portB : portA)));
            VyASMWindowProbe::attach(*host->window, host->messenger.get(), host->address, host->address);
        }
    }

    void savePictures(const QString &look);

private slots:
    void initTestCase()
    {
        // QSettings objects made without arguments depend on these two names, so they are set
        // before the first test runs.
        QCoreApplication::setOrganizationName(QStringLiteral(ZORV_IDE_ORGANISATION));
        QCoreApplication::setApplicationName(QStringLiteral(ZORV_IDE_APPLICATION));
    }
    void init()
    {
        // A fresh sandbox keeps settings written by one test, such as the mesh port or the chat
        // folder, out of the next.
        sandbox = std::make_unique<SettingsSandbox>();
        QVERIFY(sandbox->isValid());
    }
    void cleanup() { sandbox.reset(); }

    void addressTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("address");
        QTest::newRow("ALL") << "ALL" << true << 0xFFFF;
        QTest::newRow("bcst") << "bcst" << true << 0xFFFF;
        // Decimal 4660 equals 0x1234, so this row and the next two reach one address by three
        // notations.
        QTest::newRow("decimal") << "4660" << true << 0x1234;
        QTest::newRow("0x prefix") << "0x1234" << true << 0x1234;
        QTest::newRow("h suffix") << "1234h" << true << 0x1234;
        // These digits would also be valid hex; without prefix or suffix they are read as decimal.
        QTest::newRow("decimal first") << "1234" << true << 1234;
        // The largest 16-bit value is accepted and equals the broadcast address; the next row is
        // one above the range and is refused.
        QTest::newRow("65535") << "65535" << true << 0xFFFF;
        QTest::newRow("65536") << "65536" << false << 0;
        QTest::newRow("zz") << "zz" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        // Only a lower-case h marks hex, so this text is refused rather than read as 0x12.
        QTest::newRow("upper H kept") << "12H" << false << 0;
    }
    void addressTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, address);
        quint16 parsed = 0;
        QCOMPARE(ChatCodec::parseAddress(text, &parsed), valid);
        // The address of a refused row is only a filler; what parseAddress() leaves in the output
        // is not checked then.
        if (valid)
            QCOMPARE(int(parsed), address);
    }

    void receiptsAndChecksum()
    {
        // The CRC-16 of ISO 3309 (X.25): the standard check value.
        QCOMPARE(ChatCodec::checksum(QByteArray("123456789")), quint16(0x906E));
        // A receipt is the marker FF FE followed by the checksum, low byte first, so 0x906E
        // becomes 6E 90.
        QCOMPARE(ChatCodec::receiptPayload(QByteArray("123456789")), QByteArray::fromHex("fffe6e90"));
        QVERIFY(ChatCodec::isReceipt(QByteArray::fromHex("fffe0000")));
        // The length must be exactly four bytes: three and five are refused, and so is a four-byte
        // payload with a wrong marker. The checksum value itself plays no part here.
        QVERIFY(!ChatCodec::isReceipt(QByteArray::fromHex("fffe00")));
        QVERIFY(!ChatCodec::isReceipt(QByteArray::fromHex("fffe000000")));
        QVERIFY(!ChatCodec::isReceipt(QByteArray::fromHex("fefe0000")));
        QCOMPARE(ChatCodec::addressText(0xFFFF), QStringLiteral("bcst"));
        QCOMPARE(ChatCodec::addressText(0x00ab), QStringLiteral("00ABh"));

        VyHalPacket received;
        received.setFrameControl(0x10);
        received.setSource(0x0042);
        received.setDestination(0x1234);
        received.setSrcPort(2);
        received.setDstPort(5);
        received.setPayload(QByteArray("hi"), VyHalKey{});
        // The receipt goes back the way the message came: addresses and ports are swapped, the
        // frame control is kept, and the checksum covers the message's payload.
        const VyHalPacket receipt = ChatCodec::makeReceipt(received);
        QCOMPARE(receipt.frameControl(), quint8(0x10));
        QCOMPARE(receipt.destination(), quint16(0x0042));
        QCOMPARE(receipt.source(), quint16(0x1234));
        QCOMPARE(int(receipt.dstPort()), 2);
        QCOMPARE(int(receipt.srcPort()), 5);
        QCOMPARE(receipt.payload(), ChatCodec::receiptPayload("hi"));
        // A broadcast is not acknowledged; otherwise every listener would answer it.
        received.setDestination(0xFFFF);
        QVERIFY(!ChatCodec::wantsReceipt(received));
    }

    void displayMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // A link runs up to the next white space, and the words after it stay plain text.
        QTest::newRow("link then words") << "see http://a.b/c?x=1 now"
                                         << "see <a href=\"http://a.b/c?x=1\">http://a.b/c?x=1</a> now";
        QTest::newRow("link at end") << "ftp://h/f" << "<a href=\"ftp://h/f\">ftp://h/f</a>";
        QTest::newRow("two links") << "file://x https://y"
                                   << "<a href=\"file://x\">file://x</a> <a href=\"https://y\">https://y</a>";
        // A carriage return with a line feed makes one break, not two.
        QTest::newRow("line breaks") << "a\r\nb\nc" << "a<br>b<br>c";
        QTest::newRow("link before break") << "http://x\nnext" << "<a href=\"http://x\">http://x</a><br>next";
        QTest::newRow("markup escaped") << "<img src=x onerror=alert(1)>&"
                                        << "&lt;img src=x onerror=alert(1)&gt;&amp;";
        // A quote does not end the link. It has to be escaped within href too, or it would close
        // the attribute and the rest would become a new one.
        QTest::newRow("quote in link") << "http://x\"onmouseover=y"
                                       << "<a href=\"http://x&quot;onmouseover=y\">http://x&quot;onmouseover=y</a>";
        // Only the schemes in the rows above become links; other text with "://" is left as it is.
        QTest::newRow("other scheme") << "mailto://a" << "mailto://a";
    }
    void displayMarkup()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(ChatCodec::displayHtml(text), html);
    }

    void bubbleStates()
    {
        QChatLabel own;
        own.setMessage(0x0042, 2, QStringLiteral("ping"), true);
        // A message of one's own to a single address on port 2 waits for a receipt. Peer and
        // checksum must both match, and a failed match leaves the state alone.
        QCOMPARE(own.state(), int(QChatLabel::Pending));
        QVERIFY(!own.matchReceipt(0x0043, ChatCodec::checksum("ping"))); // another peer
        QVERIFY(!own.matchReceipt(0x0042, ChatCodec::checksum("pong")));
        QCOMPARE(own.state(), int(QChatLabel::Pending));
        QVERIFY(own.matchReceipt(0x0042, ChatCodec::checksum("ping")));
        QCOMPARE(own.state(), int(QChatLabel::Delivered));
        QVERIFY(!own.matchReceipt(0x0042, ChatCodec::checksum("ping"))); // once only
        QVERIFY(own.htmlText().startsWith(QStringLiteral("<i>Me (delivered)</i><br>")));

        // After the time-out a late receipt still counts.
        QChatLabel late;
        late.setMessage(0x0042, 2, QStringLiteral("late"), true);
        // Calls the time-out slot by name, so the test does not have to wait for the timer.
        QMetaObject::invokeMethod(&late, "delivery_timeout");
        QCOMPARE(late.state(), int(QChatLabel::NotDelivered));
        QVERIFY(late.htmlText().startsWith(QStringLiteral("<i>Me (not delivered)</i>")));
        QVERIFY(late.matchReceipt(0x0042, ChatCodec::checksum("late")));

        // A hex message is matched by the bytes that went out.
        QChatLabel hex;
        const QByteArray bytes = QByteArray::fromHex("00ff10");
        hex.setMessage(0x0042, 2, QStringLiteral("Binary data"), true, bytes);
        // The bubble shows a fixed text instead of the bytes, so a checksum of the visible text
        // must not match.
        QVERIFY(!hex.matchReceipt(0x0042, ChatCodec::checksum("Binary data")));
        QVERIFY(hex.matchReceipt(0x0042, ChatCodec::checksum(bytes)));

        // Three messages that await no receipt: a broadcast and one to port 7 start as delivered,
        // and a received one has its own state, which even a fitting checksum does not change.
        QChatLabel broadcast, otherPort, incoming;
        broadcast.setMessage(0xFFFF, 2, QStringLiteral("all"), true);
        otherPort.setMessage(0x0042, 7, QStringLiteral("x"), true);
        incoming.setMessage(0x0042, 2, QStringLiteral("<b>x</b>"), false);
        QCOMPARE(broadcast.state(), int(QChatLabel::Delivered));
        QCOMPARE(otherPort.state(), int(QChatLabel::Delivered));
        QCOMPARE(incoming.state(), int(QChatLabel::Incoming));
        QVERIFY(!incoming.matchReceipt(0x0042, ChatCodec::checksum("<b>x</b>")));
        QCOMPARE(incoming.htmlText(), QStringLiteral("<i>0042h@2</i><br>&lt;b&gt;x&lt;/b&gt;"));
    }

    void twoHostsOverLoopback()
    {
        Host a, b;
        makePair(a, b);
        // No answer is queued, so a dialog would be rejected and recorded; the check for zero
        // records below would then fail.
        DialogRecorder dialogs;

        // A plain message: shown escaped at B, receipt turns A's bubble delivered.
        a.send(QStringLiteral("0042h"), QStringLiteral("Hello <b>B</b>"));
        // The text field is emptied once a message has been sent; refusedSends() checks that a
        // refused text stays.
        QCOMPARE(child<QLineEdit>(a.window.get(), "chatMsgEdit")->text(), QString());
        QCOMPARE(bubbles(*a.window).size(), 1);
        QCOMPARE(bubbles(*a.window).at(0)->state(), int(QChatLabel::Pending));
        // This pump shows the message at B and also sends the receipt that A takes further down.
        QVERIFY(waitUntil([&] { return b.pump() > 0; }));
        QCOMPARE(bubbles(*b.window).size(), 1);
        QChatLabel *atB = bubbles(*b.window).at(0);
        // The sender is A's own address, which B needs both for the receipt and for answering
        // later.
        QCOMPARE(atB->address(), quint16(0x1234));
        QCOMPARE(atB->labelText(), QStringLiteral("<i>1234h@2</i><br>Hello &lt;b&gt;B&lt;/b&gt;"));
        QVERIFY(waitUntil([&] { return a.pump() > 0; }));
        QCOMPARE(bubbles(*a.window).size(), 1); // the receipt is no message
        QCOMPARE(bubbles(*a.window).at(0)->state(), int(QChatLabel::Delivered));

        // A hex message with the advanced options: delivered too.
        auto *form = a.window->findChild<ChatAdvancedForm *>();
        setAdvanced(a.window.get(), true);
        form->msgSrcPort->setValue(2);
        form->msgDestPort->setValue(2);
        form->msgHexCheck->setChecked(true);
        // The text is read as the three bytes 00 FF 10, and 66 is B's address in decimal. B's
        // receipt covers those bytes, not the text in the bubble.
        a.send(QStringLiteral("66"), QStringLiteral("00 ff 10"));
        QCOMPARE(bubbles(*a.window).at(1)->text(), QStringLiteral("Binary data"));
        QVERIFY(waitUntil([&] { return b.pump() > 0; }));
        QVERIFY(waitUntil([&] { return a.pump() > 0; }));
        QCOMPARE(bubbles(*a.window).at(1)->state(), int(QChatLabel::Delivered));
        // The hex box stays ticked, so the options have to be switched off again, or "secret"
        // below would be taken as hex digits.
        setAdvanced(a.window.get(), false);

        // Enciphered with the shared packet key: B reads the text, A gets its receipt.
        const VyHalKey key{{1, 2, 3, 4, 5, 6, 7, 8}};
        // Both windows need the same key, since B deciphers with its own copy.
        VyASMWindowProbe::setPacketKey(*a.window, key);
        VyASMWindowProbe::setPacketKey(*b.window, key);
        child<QToolButton>(a.window.get(), "chatCryptTool")->setChecked(true);
        a.send(QStringLiteral("66"), QStringLiteral("secret"));
        QVERIFY(waitUntil([&] { return b.pump() > 0; }));
        QCOMPARE(bubbles(*b.window).last()->text(), QStringLiteral("secret"));
        QVERIFY(waitUntil([&] { return a.pump() > 0; }));
        QCOMPARE(bubbles(*a.window).at(2)->state(), int(QChatLabel::Delivered));
        // Switched off again so that the broadcast goes out in plain form.
        child<QToolButton>(a.window.get(), "chatCryptTool")->setChecked(false);

        // A broadcast is shown as delivered at once and is not answered.
        a.send(QStringLiteral("all"), QStringLiteral("to everybody"));
        QCOMPARE(bubbles(*a.window).at(3)->state(), int(QChatLabel::Delivered));
        // Each messenger sends to the other's port, so the broadcast reaches B like any other
        // packet; B shows it but owes no receipt.
        QVERIFY(waitUntil([&] { return b.pump() > 0; }));
        QCOMPARE(bubbles(*b.window).last()->text(), QStringLiteral("to everybody"));

        // B answers the last sender; a stray receipt never shows as text.
        child<QToolButton>(b.window.get(), "chatAddressTool")->click();
        QCOMPARE(child<QLineEdit>(b.window.get(), "chatAddressEdit")->text(), QStringLiteral("1234h"));
        VyHalPacket stray;
        stray.setSrcPort(2);
        stray.setDstPort(2);
        stray.setSource(0x0042);
        stray.setPayload(QByteArray::fromHex("fffe0000"), VyHalKey{});
        // Handed straight to A's dispatcher. No bubble is waiting for this checksum, so nothing
        // changes and the count stays at four: plain, hex, enciphered and broadcast.
        VyASMWindowProbe::dispatch(*a.window, stray);
        QCOMPARE(bubbles(*a.window).size(), 4);
        QCOMPARE(a.pump(), 0); // nothing answered the broadcast
        QCOMPARE(dialogs.records().size(), 0);

        // Clearing also forgets the last sender, so the address button falls back to "all".
        child<QToolButton>(b.window.get(), "chatClearTool")->click();
        QCOMPARE(bubbles(*b.window).size(), 0);
        child<QToolButton>(b.window.get(), "chatAddressTool")->click();
        QCOMPARE(child<QLineEdit>(b.window.get(), "chatAddressEdit")->text(), QStringLiteral("all"));
    }

    void refusedSends()
    {
        Host a, b;
        makePair(a, b);
        DialogRecorder dialogs;
        // One answer for each of the two sends that raise a message box; a third box would count
        // as unexpected at the end.
        dialogs.press(QMessageBox::Ok);
        dialogs.press(QMessageBox::Ok);
        a.send(QStringLiteral("zz"), QStringLiteral("text"));
        child<QToolButton>(a.window.get(), "chatCryptTool")->setChecked(true);
        // The address is valid this time, so the refusal comes from the length alone: 59
        // characters are too many for an enciphered message.
        a.send(QStringLiteral("66"), QString(59, QLatin1Char('x')));
        child<QToolButton>(a.window.get(), "chatCryptTool")->setChecked(false);
        QCOMPARE(dialogs.records().size(), 2);
        QCOMPARE(dialogs.records().at(0).title, QStringLiteral("Chat"));
        QCOMPARE(dialogs.records().at(0).text, QStringLiteral("Address zz is invalid"));
        QCOMPARE(dialogs.records().at(1).text, QStringLiteral("Message is too big to be encrypted"));
        // A refused text stays in the field, so the user can shorten it instead of typing it
        // again.
        QCOMPARE(child<QLineEdit>(a.window.get(), "chatMsgEdit")->text(), QString(59, QLatin1Char('x')));

        // Hex text that spells no byte: only a status message.
        setAdvanced(a.window.get(), true);
        a.window->findChild<ChatAdvancedForm *>()->msgHexCheck->setChecked(true);
        // "zz" is now the message, not the address. It fails in the hex conversion, which opens no
        // dialog and adds no bubble.
        a.send(QStringLiteral("66"), QStringLiteral("zz"));
        QCOMPARE(a.window->statusBar()->currentMessage(), QStringLiteral("Cannot convert message from hex"));
        QCOMPARE(bubbles(*a.window).size(), 0);
        QCOMPARE(dialogs.unexpectedCount(), 0);
    }

    void saveHtml()
    {
        Host a, b;
        makePair(a, b);
        VyHalPacket hostile;
        hostile.setSrcPort(2);
        hostile.setDstPort(2);
        hostile.setSource(0x0042);
        // As a broadcast it asks for no receipt, so A only shows it.
        hostile.setDestination(0xFFFF);
        hostile.setPayload(QByteArray("<script>alert(1)</script>"), VyHalKey{});
        VyASMWindowProbe::dispatch(*a.window, hostile);
        a.send(QStringLiteral("bcst"), QStringLiteral("see https://zorv.example/x"));

        QTemporaryDir folder;
        DialogRecorder dialogs;
        QStringList offeredFolders;
        // Queues an answer for one file dialog: it notes the folder offered, then picks the name
        // in the temporary folder. The name is captured by value because the answer runs only
        // later, when the save button is clicked.
        auto answerWith = [&](const QString &name) {
            dialogs.answer([&offeredFolders, name, &folder](QDialog *dialog) {
                auto *files = qobject_cast<QFileDialog *>(dialog);
                offeredFolders << files->directory().absolutePath();
                files->selectFile(folder.filePath(name));
                dialog->accept();
                return int(QDialog::Accepted);
            });
        };
        // Two saves follow. "log.HTM" already has an HTML suffix, in upper case, and is kept as
        // typed; "chat" has none and becomes "chat.html".
        answerWith(QStringLiteral("log.HTM"));
        answerWith(QStringLiteral("chat"));
        child<QToolButton>(a.window.get(), "chatSaveTool")->click();
        QVERIFY(QFile::exists(folder.filePath("log.HTM")));
        QCOMPARE(a.window->statusBar()->currentMessage(), QStringLiteral("Saved to %1").arg(folder.filePath("log.HTM")));
        child<QToolButton>(a.window.get(), "chatSaveTool")->click();
        QVERIFY(QFile::exists(folder.filePath("chat.html")));
        QCOMPARE(QSettings().value(QStringLiteral("Chat/Directory")).toString(), QDir(folder.path()).absolutePath());
        // The second dialog must open in the folder the first save stored. value(1) gives an empty
        // string if that dialog did not come, so the comparison fails without an index error.
        QCOMPARE(offeredFolders.value(1), QDir(folder.path()).absolutePath());

        QFile saved(folder.filePath("chat.html"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(saved.readAll());
        QVERIFY(html.startsWith(QStringLiteral("<html>\n<head/><body><p><i><b>")));
        QVERIFY(html.endsWith(QStringLiteral("</p></body></html>")));
        // The received markup must appear in the file only in escaped form, so that a browser
        // shows it as text instead of running it.
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(html.contains(QStringLiteral("<i>0042h@2</i><br>&lt;script&gt;alert(1)&lt;/script&gt;")));
        QVERIFY(html.contains(QStringLiteral(
            "<i>Me (delivered)</i><br>see <a href=\"https://zorv.example/x\">https://zorv.example/x</a>")));
        // The file holds exactly what the window builds from its bubbles, so both saves share one
        // source of HTML.
        QCOMPARE(html, VyASMWindowProbe::chatHtml(*a.window));
        QCOMPARE(dialogs.unexpectedCount(), 0);
    }

    void lightLook() { savePictures(QStringLiteral("light")); }
    void darkLook() { savePictures(QStringLiteral("dark")); }
};

// Plays a short talk that leaves bubbles in different delivery states in window A, then saves a
// picture of its chat page for the given look.
void ChatTest::savePictures(const QString &look)
{
    // Set before makePair(), so that the windows are created with this look.
    WindowFixture::useLook(look == QLatin1String("dark"));
    Host a, b;
    makePair(a, b);
    a.window->resize(1051, 711);
    child<QAction>(a.window.get(), "actionChat")->trigger();
    a.send(QStringLiteral("0042h"), QStringLiteral("Hello, is the pump running?"));
    QVERIFY(waitUntil([&] { return b.pump() > 0; }));
    // The first pump at A takes the receipt for the greeting; the one after B's answer takes the
    // answer itself.
    QVERIFY(waitUntil([&] { return a.pump() > 0; }));
    b.send(QStringLiteral("1234h"), QStringLiteral("Yes, since 10:40.\nDetails: https://zorv.example/pump"));
    QVERIFY(waitUntil([&] { return a.pump() > 0; }));
    // B is not pumped any more, so this bubble stays pending in the picture.
    a.send(QStringLiteral("0042h"), QStringLiteral("Thanks <3"));
    a.send(QStringLiteral("0077h"), QStringLiteral("Anybody at 0077h?"));
    // Forces the last bubble, sent to an address neither host has, into the not delivered state
    // without waiting for its timer.
    QMetaObject::invokeMethod(bubbles(*a.window).last(), "delivery_timeout");
    setAdvanced(a.window.get(), true);
    Gallery gallery(look);
    // An empty result from save() means that no picture was written.
    QVERIFY(!gallery.save(a.window.get(), QStringLiteral("chat-page")).isEmpty());
}

QTEST_MAIN(ChatTest)
#include "tst_chat.moc"
