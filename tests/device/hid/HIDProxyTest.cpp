// The HID proxy against simulated devices: ids, listing, opening, polling,
// report reads and writes, the reply watch, descriptors and bulk transfers.
#include "HIDProxyDesktop.h"
#include "TestSupport.h"
#include "UsbSim.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using usbsim::Bytes;

namespace {

// Passing the size makes a full copy that keeps zero bytes, which a plain C string conversion
// would stop at.
QByteArray toQt(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// The first value is the report id, and what head leaves open stays zero. head must not hold more
// values than size, because the writes are not bounds-checked.
Bytes report(std::initializer_list<int> head, size_t size = 64)
{
    Bytes bytes(size, 0);
    size_t i = 0;
    for (int value : head)
        bytes[i++] = uint8_t(value);
    return bytes;
}

// The simulated bus is shared by the whole process, so it is emptied on both sides of a test. The
// tests keep the device pointer to change a device's behaviour or inspect its traffic while a
// proxy has it open.
class HIDProxyTest : public ::testing::Test
{
protected:
    void SetUp() override { usbsim::reset(); }
    void TearDown() override { usbsim::reset(); }

    // The device is attached first and filled in afterwards through the shared pointer, so a test
    // can go on changing it. The default ids are the ones behind the "0483:a26a:" prefix in the
    // tests.
    usbsim::DevicePtr addDevice(const std::wstring &serial, uint16_t vendorId = 0x0483,
                                uint16_t productId = 0xA26A)
    {
        auto device = usbsim::addDevice();
        device->serial = serial;
        device->vendorId = vendorId;
        device->productId = productId;
        return device;
    }
};

// Listing ------------------------------------------------------------------------

TEST_F(HIDProxyTest, EnumerateBuildsIdsInListOrder)
{
    addDevice(L"AB12")->product = L"Plain";
    // The empty serial number appears as "S/N" in the id that enumerate() builds.
    auto other = addDevice(L"", 0x1234, 0x00FF);
    other->manufacturer = L"Other";
    other->product = L"Gadget";
    auto twice = addDevice(L"TWO");
    // A device with two HID interfaces is listed twice under the same id; duplicates are not
    // merged.
    twice->hidInterfaces = 2;
    twice->product = L"ZORV-Boot";

    HIDProxyDesktop proxy;
    // An empty text sets no condition. With both texts given both must match, as for "Oth.*" with
    // ".*", which leaves the one device made by "Other".
    struct Case
    {
        QString manufacturer;
        QString product;
        QStringList ids;
    } cases[] = {
        {"", "", {"0483:a26a:AB12", "1234:00ff:S/N", "0483:a26a:TWO", "0483:a26a:TWO"}},
        {"Velmora", "", {"0483:a26a:AB12", "0483:a26a:TWO", "0483:a26a:TWO"}},
        {"velmora", "", {}},              // case-sensitive
        {"Velm", "", {}},                 // the whole text must match
        {"", "ZORV-(.*)", {"0483:a26a:TWO", "0483:a26a:TWO"}},
        {"Oth.*", ".*", {"1234:00ff:S/N"}},
        {"(", "", {}},                    // an invalid pattern matches nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(proxy.enumerate(c.manufacturer, c.product), c.ids) << c.manufacturer.toStdString();

    // In this overload -1 leaves an id open. The last call shows that the two ids are combined:
    // the vendor 0x0483 is there, but not with product 0x0001.
    EXPECT_EQ(proxy.enumerate(0x1234, -1, QString()), QStringList{"1234:00ff:S/N"});
    EXPECT_EQ(proxy.enumerate(-1, 0xA26A, "Pla.*"), QStringList{"0483:a26a:AB12"});
    EXPECT_EQ(proxy.enumerate(0x0483, 0x0001, QString()), QStringList{});
}

TEST_F(HIDProxyTest, DevicesFiltersByIdsAndWholeProductPattern)
{
    // Of the four devices two are left: S2 fails because its product has an X before "ZORV-", S3
    // because of its product id. S1 and the one without a serial number pass.
    usbsim::addZorvDevice(L"S1");
    addDevice(L"S2")->product = L"XZORV-1";
    addDevice(L"S3", 0x0483, 0x0001)->product = L"ZORV-3";
    usbsim::addZorvDevice(L"");

    const QList<HIDDeviceInfo> list = HIDProxyDesktop::devices(0x0483, 0xA26A, "ZORV-(.*)");
    // Stops the test here if the count is wrong, because the lines below index the list.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].vendorId, 0x0483);
    EXPECT_EQ(list[0].productId, 0xA26A);
    EXPECT_EQ(list[0].manufacturer, "Velmora");
    EXPECT_EQ(list[0].product, "ZORV-S1");
    EXPECT_EQ(list[0].serialNumber, "S1");
    EXPECT_EQ(list[1].serialNumber, ""); // no "S/N" in the raw list
    EXPECT_EQ(HIDProxyDesktop::devices(-1, -1, QString()).size(), 4);
}

// Opening ------------------------------------------------------------------------

TEST_F(HIDProxyTest, SetDeviceAcceptsOnlyWellFormedIdsOfAttachedDevices)
{
    addDevice(L"AB12");
    // A real serial "S/N" stands next to an empty one, which enumerate() shows the same way. The
    // id with "S/N" must open the former.
    addDevice(L"S/N");
    addDevice(L"");

    struct Case
    {
        QString id;
        bool opens;
    } cases[] = {
        {"0483:a26a:AB12", true},
        {"0483:A26A:AB12", true},    // hex digits in either case
        {"0483:a26a:ab12", false},   // the serial number is compared exactly
        {"0483:a26a:S/N", true},     // only the device whose serial is "S/N"
        {"0483:a26a:", false},       // an empty serial number is not an id
        {"483:a26a:AB12", false},
        {"0483:a26a", false},
        {"0483-a26a-AB12", false},
        {"x0483:a26a:AB12", false},
        {"", false},
        {"0483:a26a:NOPE", false},
    };
    for (const Case &c : cases) {
        // A new proxy for each case keeps an earlier open device from making a refused id look
        // open.
        HIDProxyDesktop proxy;
        QSignalSpy changed(&proxy, &HIDProxy::deviceChanged);
        EXPECT_EQ(proxy.setDevice(c.id), c.opens) << c.id.toStdString();
        EXPECT_EQ(proxy.isOpen(), c.opens) << c.id.toStdString();
        ASSERT_EQ(changed.size(), c.opens ? 1 : 0) << c.id.toStdString();
        if (c.opens) {
            // The signal passes on the id as it was given, so "0483:A26A:AB12" arrives in upper
            // case, whereas device() returns lower case.
            EXPECT_EQ(changed[0][0].toString(), c.id);
        }
    }
}

TEST_F(HIDProxyTest, DeviceGivesTheLowerCaseIdAndCloseEmitsOnce)
{
    auto device = addDevice(L"AB12");
    HIDProxyDesktop proxy;
    EXPECT_EQ(proxy.device(), QString());
    // Upper-case hex digits go in to show that device() builds its own form of the id and does not
    // return the argument.
    ASSERT_TRUE(proxy.setDevice("0483:A26A:AB12"));
    EXPECT_EQ(proxy.device(), "0483:a26a:AB12");
    EXPECT_EQ(proxy.property("device").toString(), "0483:a26a:AB12");
    EXPECT_EQ(device->openHandles(), 1);

    // hidapi cannot read the serial back: the id keeps the one opened.
    device->serialReadable = false;
    EXPECT_EQ(proxy.device(), "0483:a26a:AB12");

    QSignalSpy changed(&proxy, &HIDProxy::deviceChanged);
    proxy.close();
    // The second close() finds nothing open and must stay silent: one signal in total, with an
    // empty id.
    proxy.close();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toString(), QString());
    EXPECT_EQ(device->openHandles(), 0);
    EXPECT_EQ(proxy.device(), QString());
}

TEST_F(HIDProxyTest, EmptyIdClosesTheOpenDevice)
{
    auto device = addDevice(L"AB12");
    HIDProxyDesktop proxy;
    ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));
    QSignalSpy changed(&proxy, &HIDProxy::deviceChanged);
    // The result tells whether a device is open afterwards, so false is right here although the
    // close itself succeeded.
    EXPECT_FALSE(proxy.setDevice(QString()));
    EXPECT_FALSE(proxy.isOpen());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toString(), QString());
    EXPECT_EQ(device->openHandles(), 0);
}

TEST_F(HIDProxyTest, DestroyingAnOpenProxyReleasesBothSidesSilently)
{
    auto device = addDevice(L"AB12");
    {
        HIDProxyDesktop proxy;
        ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));
        // The interface count is read through libusb, so a 1 shows that this side has found the
        // device as well before the proxy goes out of scope.
        ASSERT_EQ(proxy.interfaceCount(), 1);
        EXPECT_EQ(device->openHandles(), 1);
    }
    EXPECT_EQ(device->openHandles(), 0);
}

// Polling ------------------------------------------------------------------------

TEST_F(HIDProxyTest, PollIntervalHasAFloorOfFiveMilliseconds)
{
    HIDProxyDesktop proxy;
    EXPECT_EQ(proxy.pollInterval(), 0);
    // The initial 0 means no polling, but setting 0 gives 5. Once an interval has been set, this
    // setter does not lead back to 0.
    const int cases[][2] = {{0, 5}, {3, 5}, {5, 5}, {6, 6}, {-1, 5}, {500, 500}};
    for (const auto &c : cases) {
        proxy.setPollInterval(c[0]);
        EXPECT_EQ(proxy.pollInterval(), c[1]) << c[0];
    }
}

TEST_F(HIDProxyTest, OpenDeviceIsPolledOnlyOnceAnIntervalIsSet)
{
    auto device = addDevice(L"AB12");
    device->queueInput(report({1, 2, 3}));
    HIDProxyDesktop proxy;
    QSignalSpy input(&proxy, &HIDProxy::processInRequest);
    ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));
    // Runs the event loop so that a poll timer would have its chance to fire; without it the zero
    // below would prove nothing.
    pumpEvents(50);
    EXPECT_EQ(input.size(), 0);

    // Setting the interval on an open device starts polling, and the report queued before opening
    // is still there to be read.
    proxy.setPollInterval(5);
    ASSERT_TRUE(waitUntil([&] { return input.size() == 1; }));
    EXPECT_EQ(input[0][0].toByteArray(), toQt(report({1, 2, 3})));
}

TEST_F(HIDProxyTest, InputReportsAreCopiesThatOutliveTheNextRead)
{
    auto device = addDevice(L"AB12");
    HIDProxyDesktop proxy;
    proxy.setPollInterval(5);
    QList<QByteArray> kept;
    // Copies of a QByteArray share their data, so keeping one would not help if the signal merely
    // wrapped the read buffer: kept[0] would then show 0xBB after the second read.
    QObject::connect(&proxy, &HIDProxy::processInRequest, [&](QByteArray data) { kept.append(data); });
    ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));
    device->queueInput(report({1, 0xAA}));
    device->queueInput(report({1, 0xBB}));
    ASSERT_TRUE(waitUntil([&] { return kept.size() == 2; }));
    EXPECT_EQ(quint8(kept[0][1]), 0xAA);
    EXPECT_EQ(quint8(kept[1][1]), 0xBB);
}

TEST_F(HIDProxyTest, ReportIdFilterStillLetsQueuedWritesGo)
{
    auto device = addDevice(L"AB12");
    HIDProxyDesktop proxy;
    // This default id works in both directions: it selects the input that counts as a reply, and
    // it becomes the first byte of writes that name no id.
    proxy.setReportID(2);
    // Long enough that the reply watch is running but cannot expire during the test.
    proxy.setReplyTimeout(60000);
    proxy.setPollInterval(5);
    QSignalSpy input(&proxy, &HIDProxy::processInRequest);
    ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));

    ASSERT_TRUE(proxy.writeReport(QByteArray("first")));
    // The write before it awaits a reply, so this report is held back and just one is on the wire.
    proxy.queueReport(QByteArray("second"));
    ASSERT_EQ(device->outputReports().size(), 1u);

    // Report 1 is not accepted, so the watch keeps waiting and nothing goes.
    device->queueInput(report({1, 9}));
    // A refused report is still read from the device and dropped. Once the input is empty, the
    // extra event time shows that it neither caused a signal nor released the queue.
    ASSERT_TRUE(waitUntil([&] { return device->pendingInput() == 0; }));
    pumpEvents(30);
    EXPECT_EQ(input.size(), 0);
    EXPECT_EQ(device->outputReports().size(), 1u);

    // Report 2 ends the wait, and the queued write goes on the same tick.
    device->queueInput(report({2, 9}));
    ASSERT_TRUE(waitUntil([&] { return device->outputReports().size() == 2; }));
    EXPECT_EQ(input.size(), 1);
    const Bytes second = device->outputReports()[1];
    // 64 bytes are the id and 63 data bytes; the text takes six of them.
    EXPECT_EQ(second.size(), 64u);
    EXPECT_EQ(second[0], 2);
    EXPECT_EQ(toQt(second).mid(1, 6), QByteArray("second"));
}

TEST_F(HIDProxyTest, DefaultReportIdDecidesWhichInputIsAccepted)
{
    // -1 sets no filter, while 0 is an id like the others and lets through just the report that
    // starts with 0. Neither 300 nor -5 lets one of the three through, so not every negative value
    // means "no filter".
    struct Case
    {
        int reportId;
        QList<int> accepted; // first bytes of the reports let through
    } cases[] = {{-1, {1, 2, 0}}, {2, {2}}, {0, {0}}, {300, {}}, {-5, {}}};
    for (const Case &c : cases) {
        // Without the reset the bus would hold a second AB12 from the former case, with reports
        // the proxy might not see.
        usbsim::reset();
        auto device = addDevice(L"AB12");
        HIDProxyDesktop proxy;
        proxy.setReportID(c.reportId);
        proxy.setPollInterval(5);
        QList<int> got;
        QObject::connect(&proxy, &HIDProxy::processInRequest, [&](QByteArray data) { got << quint8(data[0]); });
        ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));
        for (int first : {1, 2, 0})
            device->queueInput(report({first, 0x55}));
        ASSERT_TRUE(waitUntil([&] { return device->pendingInput() == 0; }));
        // The input may be empty a moment before the last signal arrives, so the events run a
        // little longer.
        pumpEvents(20);
        EXPECT_EQ(got, c.accepted) << c.reportId;
    }
}

TEST_F(HIDProxyTest, UnplugWhilePollingClosesAndSignalsOnce)
{
    auto device = usbsim::addZorvDevice(L"U1");
    HIDProxyDesktop proxy;
    proxy.setPollInterval(5);
    QSignalSpy lost(&proxy, &HIDProxy::disconnected);
    QSignalSpy changed(&proxy, &HIDProxy::deviceChanged);
    ASSERT_TRUE(proxy.setDevice("0483:a26a:U1"));
    device->unplug();
    ASSERT_TRUE(waitUntil([&] { return lost.size() == 1; }));
    // Gives a poll timer that was left running time to signal the loss again.
    pumpEvents(30);
    EXPECT_EQ(lost.size(), 1);
    EXPECT_FALSE(proxy.isOpen());
    EXPECT_EQ(changed.last()[0].toString(), QString());
    EXPECT_EQ(device->openHandles(), 0);
}

// Writing ------------------------------------------------------------------------

TEST_F(HIDProxyTest, WriteReportChoosesTheIdByteAndFillsTheReport)
{
    auto device = addDevice(L"AB12");
    const QByteArray long70(70, 'x');
    // property is the default id, argument the id given with the call. Row {7, -1, "abc"} sends
    // 07, then the three letters, then 60 zeros: 64 bytes. With -2 the default 7 is ignored, no id
    // byte is sent and 63 bytes go out.
    struct Case
    {
        int property;
        int argument;
        QByteArray data;
        int expectedSize;
        int expectedId; // -1: none
    } cases[] = {
        {-1, 1, QByteArray(63, 'a'), 64, 1},
        {-1, 0x105, "abc", 64, 5},      // the low byte is the id
        {-1, -1, "abc", 63, -1},        // no default id
        {7, -1, "abc", 64, 7},
        {7, -2, "abc", 63, -1},         // the data is the report
        {-1, 1, long70, 64, 1},         // cut to the report size
        {-1, 1, QByteArray(), 64, 1},
    };
    for (const Case &c : cases) {
        HIDProxyDesktop proxy;
        proxy.setReportID(c.property);
        ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));
        // Leaves the two writes below as the sole records, so index 1 is the one being examined.
        device->clearRecords();
        // A long report first, so stale bytes would show.
        ASSERT_TRUE(proxy.writeReport(QByteArray(63, '\xEE'), c.argument));
        ASSERT_TRUE(proxy.writeReport(c.data, c.argument));
        const Bytes wire = device->outputReports().at(1);
        ASSERT_EQ(int(wire.size()), c.expectedSize) << c.argument;
        // With an id byte the data starts at 1, without one at 0; both ways 63 data bytes must
        // remain.
        const int offset = c.expectedId >= 0 ? 1 : 0;
        if (c.expectedId >= 0) {
            EXPECT_EQ(wire[0], c.expectedId);
        }
        // 70 bytes give 63 and no padding, "abc" gives 3 and 60 zeros. The zeros would show 0xEE
        // if the first report had left bytes behind.
        const int copied = qMin(c.data.size(), 63);
        QByteArray expected = c.data.left(copied) + QByteArray(63 - copied, '\0');
        EXPECT_EQ(toQt(wire).mid(offset), expected) << c.argument;
    }
}

TEST_F(HIDProxyTest, WriteFailsWhenClosedShortOrUnplugged)
{
    auto device = addDevice(L"AB12");
    HIDProxyDesktop proxy;
    EXPECT_FALSE(proxy.writeReport(QByteArray("x"), 1));
    ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));
    // The device now takes fewer bytes than it was given, which counts as a failed write although
    // the device is still attached.
    device->shortWrites = true;
    EXPECT_FALSE(proxy.writeReport(QByteArray("x"), 1));
    EXPECT_TRUE(proxy.isOpen()); // a failed write leaves the device open
    device->shortWrites = false;
    device->unplug();
    EXPECT_FALSE(proxy.writeReport(QByteArray("x"), 1));
}

TEST_F(HIDProxyTest, ReportSizeStaysWithinTheBuffers)
{
    auto device = addDevice(L"AB12");
    HIDProxyDesktop proxy;
    // The size counts data bytes without the id, hence the limit of 63 in a 64-byte buffer. Values
    // below zero become 0.
    const int cases[][2] = {{63, 63}, {64, 63}, {1000, 63}, {8, 8}, {0, 0}, {-3, 0}};
    for (const auto &c : cases) {
        proxy.setReportSize(c[0]);
        EXPECT_EQ(proxy.reportSize(), c[1]);
    }
    proxy.setReportSize(8);
    ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));
    ASSERT_TRUE(proxy.writeReport(QByteArray(20, 'z'), 3));
    // 8 of the 20 bytes plus the id byte.
    EXPECT_EQ(device->outputReports().back().size(), 9u);
}

TEST_F(HIDProxyTest, FeatureReportCarriesTheIdAndTheData)
{
    auto device = addDevice(L"AB12");
    HIDProxyDesktop proxy;
    EXPECT_FALSE(proxy.sendFeatureReport(QByteArray("ab"), 4));
    ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));
    EXPECT_TRUE(proxy.sendFeatureReport(QByteArray("ab"), 4));
    // With no id given and no default set, the id byte is 0 but still sent. The data is cut to 63
    // bytes, which gives 64 in total.
    EXPECT_TRUE(proxy.sendFeatureReport(QByteArray(100, 'q'), -1));
    const auto sent = device->featureReportsSent();
    ASSERT_EQ(sent.size(), 2u);
    // A feature report is not padded: the id and two letters make three bytes. The literal is
    // split because "\x04ab" would read the letters as further hex digits.
    EXPECT_EQ(toQt(sent[0]), QByteArray("\x04" "ab"));
    EXPECT_EQ(sent[1].size(), 64u);
    EXPECT_EQ(sent[1][0], 0);
}

// Reading on request -------------------------------------------------------------

TEST_F(HIDProxyTest, ReadReportByQuirkAndDeviceAnswer)
{
    auto device = addDevice(L"AB12");
    int answerLength = 0;
    int lastId = -1;
    size_t lastAsked = 0;
    // The count returned includes the id byte, so an answerLength of 5 writes 0x11 to 0x14 into
    // bytes 1 to 4. The loop stays within the buffer even if the returned count is larger than
    // what was asked.
    auto answer = [&](usbsim::Device &, uint8_t *buffer, size_t length) {
        lastId = buffer[0];
        lastAsked = length;
        for (int i = 1; i < answerLength && size_t(i) < length; ++i)
            buffer[i] = uint8_t(0x10 + i);
        return answerLength;
    };
    device->onFeatureRead = answer;

    HIDProxyDesktop proxy;
    // Old content shows that a failed read empties the result instead of leaving it as it was.
    QByteArray out("stale");
    EXPECT_FALSE(proxy.readReport(8, &out));
    EXPECT_TRUE(out.isEmpty());
    ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));

    answerLength = 5;
    ASSERT_TRUE(proxy.readReport(8, &out, 3));
    EXPECT_EQ(lastId, 3);
    // The request is one byte longer than the 8 data bytes, to hold the id that readReport() puts
    // first and strips from the result.
    EXPECT_EQ(lastAsked, 9u);
    EXPECT_EQ(out, QByteArray::fromHex("11121314"));

    proxy.setReportID(6);
    ASSERT_TRUE(proxy.readReport(8, &out));
    EXPECT_EQ(lastId, 6);
    proxy.setReportID(-1);
    ASSERT_TRUE(proxy.readReport(100, &out)); // at most 63 data bytes
    EXPECT_EQ(lastId, 0);
    EXPECT_EQ(lastAsked, 64u);

    // An answer of 0 bytes is a success with no data; a negative one is a failure.
    answerLength = 0;
    EXPECT_TRUE(proxy.readReport(8, &out));
    EXPECT_TRUE(out.isEmpty());

    answerLength = -1;
    EXPECT_FALSE(proxy.readReport(8, &out));

    // A count beyond what was asked is cut to the buffer.
    answerLength = 9;
    device->overReport = 50;
    ASSERT_TRUE(proxy.readReport(8, &out));
    EXPECT_EQ(out.size(), 8);
    device->overReport = 0;

    // Without the quirk input reads are not used; with it they are.
    device->onFeatureRead = nullptr;
    device->onInputRead = answer;
    answerLength = 3;
    EXPECT_FALSE(proxy.readReport(8, &out));
    proxy.setQuirks(HIDProxy::QUIRK_INPUT_VS_FEATURE);
    EXPECT_EQ(proxy.property("quirks").toInt(), 1);
    ASSERT_TRUE(proxy.readReport(8, &out));
    EXPECT_EQ(out, QByteArray::fromHex("1112"));
}

TEST_F(HIDProxyTest, WaitForInputCountsDataBytesAndCopiesThem)
{
    auto device = addDevice(L"AB12");
    HIDProxyDesktop proxy;
    {
        QSignalSpy lost(&proxy, &HIDProxy::disconnected);
        // A closed proxy and a lost device both give -1. The difference is the signal: none here,
        // one after the unplugging at the end.
        EXPECT_EQ(proxy.waitForInput(20), -1); // closed: nothing to wait for
        EXPECT_EQ(lost.size(), 0);
    }
    ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));

    // Nothing comes: 0 once the time is up.
    EXPECT_EQ(proxy.waitForInput(20), 0);

    proxy.setReportID(1);
    // The timer can fire no earlier than the next run of the event loop, and that happens inside
    // waitForInput(). The wait must therefore keep handling events, or the report would not be
    // queued.
    QTimer::singleShot(0, [&] { device->queueInput(report({1, 'h', 'i'}, 10)); });
    // Ten bytes arrive and one of them is the id, so nine are counted. inputData() starts after
    // the id in the same way.
    ASSERT_EQ(proxy.waitForInput(5000), 9);
    const QByteArray data = proxy.inputData(2);
    EXPECT_EQ(data, QByteArray("hi"));
    EXPECT_EQ(proxy.inputData(500).size(), 9); // bounded by what was read

    // A device that claims more than it was asked for is cut to the report.
    device->overReport = 100;
    device->queueInput(report({1, 'x'}));
    EXPECT_EQ(proxy.waitForInput(5000), 63);
    // Later reads fill the same input again, so inputData() has to return a copy.
    EXPECT_EQ(data, QByteArray("hi")); // the earlier copy is unchanged
    device->overReport = 0;

    QSignalSpy lost(&proxy, &HIDProxy::disconnected);
    device->unplug();
    EXPECT_EQ(proxy.waitForInput(5000), -1);
    EXPECT_EQ(lost.size(), 1);
    EXPECT_FALSE(proxy.isOpen());
}

// Reply watch and write queue ----------------------------------------------------

TEST_F(HIDProxyTest, ReplyTimeOutClosesWithThreeSignalsInOrder)
{
    addDevice(L"AB12");
    HIDProxyDesktop proxy;
    QStringList events;
    QObject::connect(&proxy, &HIDProxy::deviceChanged, [&](QString name) { events << "changed:" + name; });
    QObject::connect(&proxy, &HIDProxy::disconnected, [&] { events << "disconnected"; });
    ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));
    // Drops the signal that came from opening, leaving the three that the time-out causes.
    events.clear();
    proxy.setReplyTimeout(10);
    EXPECT_EQ(proxy.property("replyTimeout").toInt(), 10);
    // No poll interval is set, so the watch has to run out by itself, without help from polling.
    ASSERT_TRUE(proxy.writeReport(QByteArray("ping"), 1));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    // Both deviceChanged signals carry an empty id, one on either side of disconnected. Listeners
    // therefore see the device gone before they hear of the loss.
    EXPECT_EQ(events, (QStringList{"changed:", "disconnected", "changed:"}));
    EXPECT_FALSE(proxy.isOpen());
}

TEST_F(HIDProxyTest, AcceptedReplyStopsTheWatch)
{
    // This device answers by itself: the test queues no input, yet a reply to the write arrives.
    auto device = usbsim::addZorvDevice(L"Z1");
    HIDProxyDesktop proxy;
    proxy.setPollInterval(5);
    proxy.setReplyTimeout(30);
    QSignalSpy lost(&proxy, &HIDProxy::disconnected);
    QSignalSpy input(&proxy, &HIDProxy::processInRequest);
    ASSERT_TRUE(proxy.setDevice("0483:a26a:Z1"));
    ASSERT_TRUE(proxy.writeReport(QByteArray::fromHex("0600121234560000"), 1));
    ASSERT_TRUE(waitUntil([&] { return input.size() == 1; }));
    // More than three times the 30 ms limit, so a watch that was still running would have closed
    // the proxy by now.
    pumpEvents(100);
    EXPECT_EQ(lost.size(), 0);
    EXPECT_TRUE(proxy.isOpen());
}

TEST_F(HIDProxyTest, QueueWritesAtOnceOrAfterTheReply)
{
    auto device = addDevice(L"AB12");
    HIDProxyDesktop proxy;
    ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));

    // Nothing awaited: even empty data is written at once.
    proxy.queueReport(QByteArray(), 1);
    ASSERT_EQ(device->outputReports().size(), 1u);

    // A reply is awaited: empty data is dropped, the rest waits.
    proxy.setReplyTimeout(60000);
    proxy.setPollInterval(5);
    // From here a reply is awaited, and the second report on the wire is this one; the three
    // queued calls that follow add nothing yet.
    ASSERT_TRUE(proxy.writeReport(QByteArray("req"), 1));
    proxy.queueReport(QByteArray(), 1);
    proxy.queueReport(QByteArray(63, 'q'), 1);
    proxy.queueReport(QByteArray("r"), 1);
    EXPECT_EQ(device->outputReports().size(), 2u);

    // Each accepted reply lets one queued report go; a queued report is the
    // same on the wire as a direct write.
    device->queueInput(report({1}));
    ASSERT_TRUE(waitUntil([&] { return device->outputReports().size() == 3; }));
    device->queueInput(report({1}));
    ASSERT_TRUE(waitUntil([&] { return device->outputReports().size() == 4; }));
    const auto wire = device->outputReports();
    EXPECT_EQ(toQt(wire[2]), QByteArray("\x01") + QByteArray(63, 'q'));
    EXPECT_EQ(toQt(wire[3]), QByteArray("\x01r") + QByteArray(62, '\0'));
    // Four reports stay four: the empty one was dropped when it was queued, not just postponed.
    pumpEvents(30);
    EXPECT_EQ(device->outputReports().size(), 4u);
}

// The libusb side ------------------------------------------------------------------

TEST_F(HIDProxyTest, DescriptorsOfTheOpenDevice)
{
    auto device = addDevice(L"AB12");
    device->deviceClass = 0xEF;
    device->deviceSubClass = 2;
    device->deviceProtocol = 1;
    // The numbers are class, subclass and protocol, then for each endpoint its address, transfer
    // type and packet size. In USB the top bit of the address means towards the host, and type 3
    // is interrupt, 2 bulk.
    device->interfaces = {usbsim::Interface{3, 0, 0, {usbsim::Endpoint{0x81, 3, 64}}},
                          usbsim::Interface{0xFF, 1, 2, {usbsim::Endpoint{0x02, 2, 64}, usbsim::Endpoint{0x82, 2, 64}}}};

    HIDProxyDesktop proxy;
    EXPECT_EQ(proxy.interfaceCount(), 0);
    EXPECT_FALSE(proxy.deviceClass().isAvailable());
    ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12"));

    const HIDProxy::UsbClass deviceClass = proxy.deviceClass();
    EXPECT_EQ(deviceClass.classCode, 0xEF);
    EXPECT_EQ(deviceClass.subClass, 2);
    EXPECT_EQ(deviceClass.protocol, 1);
    ASSERT_EQ(proxy.interfaceCount(), 2);
    EXPECT_EQ(proxy.interfaceInfo(0).classCode, 3);
    const HIDProxy::UsbClass bulk = proxy.interfaceInfo(1);
    EXPECT_EQ(bulk.classCode, 0xFF);
    EXPECT_EQ(bulk.subClass, 1);
    EXPECT_EQ(bulk.protocol, 2);
    // The index one past the end and -1 give an empty description instead of reading outside the
    // list; endpointCount() gives 0 for such an index.
    EXPECT_FALSE(proxy.interfaceInfo(proxy.interfaceCount()).isAvailable());
    EXPECT_FALSE(proxy.interfaceInfo(-1).isAvailable());
    EXPECT_EQ(proxy.endpointCount(0), 1);
    EXPECT_EQ(proxy.endpointCount(1), 2);
    EXPECT_EQ(proxy.endpointCount(2), 0);

    proxy.close();
    // Closing drops the descriptors too, so the count is 0 again as before opening.
    EXPECT_EQ(proxy.interfaceCount(), 0);
}

TEST_F(HIDProxyTest, LibusbSideFindsTheDeviceBySerialDescriptor)
{
    // Builds a USB string descriptor: total length, type, then two bytes per character, low byte
    // first. "AB12" gives 2 + 4 * 2 = 10 bytes; the length is filled in last, when it is known.
    auto utf16 = [](const char *text, uint8_t type = 3) {
        Bytes d{0, type};
        for (const char *c = text; *c; ++c) {
            d.push_back(uint8_t(*c));
            d.push_back(0);
        }
        d[0] = uint8_t(d.size());
        return d;
    };
    // In the third row 12 bytes arrive but the length byte says 10, so the trailing 'x' is not
    // part of the serial and the device still matches. Just the wrong type is logged; the other
    // mismatches leave the count at 0 without a critical line.
    struct Case
    {
        const char *name;
        Bytes descriptor;
        bool failTransfer;
        bool failConfig;
        int expectedInterfaces;
        const char *critical; // the critical log line, or none
    } cases[] = {
        {"utf-16", utf16("AB12"), false, false, 1, nullptr},
        {"8-bit text", Bytes{6, 3, 'A', 'B', '1', '2'}, false, false, 1, nullptr},
        {"bLength shorter than the answer", Bytes{10, 3, 'A', 0, 'B', 0, '1', 0, '2', 0, 'x', 0}, false, false, 1,
         nullptr},
        {"wrong descriptor type", utf16("AB12", 2), false, false, 0, "getDescriptorString: invalid return type"},
        {"other serial", utf16("AB13"), false, false, 0, nullptr},
        {"too short", Bytes{3, 3, 'A'}, false, false, 0, nullptr},
        {"failed transfer", Bytes(), true, false, 0, nullptr},
        {"no configuration", Bytes(), false, true, 0, nullptr},
    };
    // Static, because a Qt message handler is a plain function pointer: a lambda converts to one
    // only if it captures nothing.
    static QStringList criticals;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &,
                                                                 const QString &text) {
        if (type == QtCriticalMsg)
            criticals << text;
    });
    for (const Case &c : cases) {
        // The list outlives a case, so it is emptied before the next one.
        criticals.clear();
        usbsim::reset();
        auto device = addDevice(L"AB12");
        device->serialDescriptor = c.descriptor;
        device->failSerialDescriptor = c.failTransfer;
        device->failConfigDescriptor = c.failConfig;
        HIDProxyDesktop proxy;
        // hidapi opens the device in all eight cases. A failed libusb search does not make
        // setDevice() fail; it shows in the interface count alone.
        ASSERT_TRUE(proxy.setDevice("0483:a26a:AB12")) << c.name;
        EXPECT_EQ(proxy.interfaceCount(), c.expectedInterfaces) << c.name;
        EXPECT_EQ(criticals, c.critical ? QStringList{QString::fromLatin1(c.critical)} : QStringList()) << c.name;
    }
    // The handler applies to the whole process, so the former one is put back for the tests that
    // follow.
    qInstallMessageHandler(previous);
}

TEST_F(HIDProxyTest, LibusbSideSkipsTwinsWithOtherSerials)
{
    auto first = addDevice(L"ONE");
    // Both devices have the same vendor and product ids. The interface counts, two here and three
    // for the other, tell which one the libusb side picked.
    first->interfaces.push_back(usbsim::Interface{});
    auto second = addDevice(L"TWO");
    second->interfaces.push_back(usbsim::Interface{8, 6, 80, {}});
    second->interfaces.push_back(usbsim::Interface{});

    HIDProxyDesktop proxy;
    ASSERT_TRUE(proxy.setDevice("0483:a26a:TWO"));
    EXPECT_EQ(proxy.interfaceCount(), 3);
    EXPECT_EQ(proxy.interfaceInfo(1).classCode, 8);
}

// Bulk transfers ---------------------------------------------------------------------

TEST_F(HIDProxyTest, BulkWriteAddsAZeroLengthPacketAfterFullPackets)
{
    // 100 bytes end in a short packet of 36, which closes the transfer by itself; 512 fill their
    // packets, so an empty one must follow. 128 bytes to a 512-byte endpoint get one too, so the
    // endpoint's packet size alone does not decide. In the last row the size is 0, which must not
    // be used as a divisor.
    struct Case
    {
        int maxPacket;
        int size;
        std::vector<size_t> transfers;
    } cases[] = {
        {64, 512, {512, 0}},
        {64, 100, {100}},
        {64, 0, {0, 0}},
        {512, 128, {128, 0}},
        {512, 512, {512, 0}},
        {512, 500, {500}},
        {16, 16, {16, 0}},
        {0, 10, {10}},
    };
    for (const Case &c : cases) {
        usbsim::reset();
        auto device = addDevice(L"B1");
        // The IN endpoint is listed first, so the write has to look for the OUT one and cannot
        // take the first bulk endpoint it meets.
        device->interfaces = {usbsim::Interface{3, 0, 0, {}},
                              usbsim::Interface{0xFF, 0, 0,
                                                {usbsim::Endpoint{0x83, 2, uint16_t(c.maxPacket)},
                                                 usbsim::Endpoint{0x03, 2, uint16_t(c.maxPacket)}}}};
        HIDProxyDesktop proxy;
        ASSERT_TRUE(proxy.setDevice("0483:a26a:B1"));
        EXPECT_TRUE(proxy.bulkWrite(1, QByteArray(c.size, '\x5A'), 5000)) << c.maxPacket << "/" << c.size;
        const auto sent = device->bulkOut();
        ASSERT_EQ(sent.size(), c.transfers.size()) << c.maxPacket << "/" << c.size;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].endpoint, 0x03);
            EXPECT_EQ(sent[i].data.size(), c.transfers[i]);
        }
        // The interface must not stay claimed between writes, since a claim keeps other users away
        // from it.
        EXPECT_EQ(device->claimedInterfaces(), 0); // released again
    }
}

TEST_F(HIDProxyTest, BulkWriteNeedsABulkOutEndpoint)
{
    auto device = addDevice(L"B1");
    device->interfaces = {usbsim::Interface{3, 0, 0, {usbsim::Endpoint{0x01, 3, 64}}},   // interrupt
                          usbsim::Interface{0xFF, 0, 0, {usbsim::Endpoint{0x82, 2, 64}}}}; // bulk IN only
    HIDProxyDesktop proxy;
    EXPECT_FALSE(proxy.bulkWrite(1, QByteArray(8, 'x'), 100)); // closed
    ASSERT_TRUE(proxy.setDevice("0483:a26a:B1"));
    EXPECT_FALSE(proxy.bulkWrite(0, QByteArray(8, 'x'), 100));
    EXPECT_FALSE(proxy.bulkWrite(1, QByteArray(8, 'x'), 100));
    // 2 is one past the last interface and -1 lies before the first; both are refused like an
    // interface without a fitting endpoint.
    EXPECT_FALSE(proxy.bulkWrite(2, QByteArray(8, 'x'), 100));
    EXPECT_FALSE(proxy.bulkWrite(-1, QByteArray(8, 'x'), 100));
    EXPECT_TRUE(device->bulkOut().empty());
}

TEST_F(HIDProxyTest, BulkWriteGoesOnWhenTheClaimFailsAndReportsDeviceErrors)
{
    auto device = addDevice(L"B1");
    device->interfaces = {usbsim::Interface{0xFF, 0, 0, {usbsim::Endpoint{0x01, 2, 64}}}};
    // A refused claim is not treated as an error: the transfer is still tried, and its own result
    // decides.
    device->failClaim = true;
    HIDProxyDesktop proxy;
    ASSERT_TRUE(proxy.setDevice("0483:a26a:B1"));
    EXPECT_TRUE(proxy.bulkWrite(0, QByteArray(10, 'x'), 100));
    EXPECT_EQ(device->bulkOut().size(), 1u);

    // A negative value stands for a libusb error code, which bulkWrite() turns into false.
    device->onBulkOut = [](usbsim::Device &, const usbsim::BulkTransfer &) { return -7; /* timeout */ };
    EXPECT_FALSE(proxy.bulkWrite(0, QByteArray(10, 'x'), 100));
}

TEST_F(HIDProxyTest, UnplugMidTransferFailsTheRest)
{
    auto device = addDevice(L"B1");
    device->interfaces = {usbsim::Interface{0xFF, 0, 0, {usbsim::Endpoint{0x01, 2, 64}}}};
    // Blocks of 100 bytes need no empty packet, so each is one transfer, and the device disappears
    // right after the second block.
    device->unplugAfterWrites = 2;
    HIDProxyDesktop proxy;
    ASSERT_TRUE(proxy.setDevice("0483:a26a:B1"));
    std::vector<bool> results;
    for (int block = 0; block < 4; ++block)
        results.push_back(proxy.bulkWrite(0, QByteArray(100, char(block)), 5000));
    EXPECT_EQ(results, (std::vector<bool>{true, true, false, false}));
    // The loss reaches the hidapi side as well: report writes and reads fail along with the bulk
    // transfers.
    EXPECT_FALSE(proxy.writeReport(QByteArray("x"), 1));
    QByteArray out;
    EXPECT_FALSE(proxy.readReport(8, &out));
}

TEST_F(HIDProxyTest, BulkReadGivesWhatCameAndAnOkFlag)
{
    auto device = addDevice(L"B1");
    device->interfaces = {usbsim::Interface{0xFF, 0, 0, {usbsim::Endpoint{0x01, 2, 64}, usbsim::Endpoint{0x81, 2, 64}}}};
    HIDProxyDesktop proxy;
    // Starts as true, so the false after the first read must have been written by bulkRead()
    // itself.
    bool ok = true;
    EXPECT_TRUE(proxy.bulkRead(0, 16, 100, &ok).isEmpty());
    EXPECT_FALSE(ok);
    ASSERT_TRUE(proxy.setDevice("0483:a26a:B1"));

    device->queueBulkIn(0x81, Bytes{1, 2, 3});
    // Fewer bytes than the 16 asked for still count as a success; ok separates this from a
    // time-out, where the result is empty.
    EXPECT_EQ(proxy.bulkRead(0, 16, 100, &ok), QByteArray::fromHex("010203"));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(proxy.bulkRead(0, 16, 100, &ok).isEmpty()); // nothing waiting: time-out
    EXPECT_FALSE(ok);
    EXPECT_TRUE(proxy.bulkRead(0, 16, 100).isEmpty());       // ok may be left out
    EXPECT_EQ(device->bulkOut().size(), 0u);                 // no zero-length packet
}

// Threads and waiting ----------------------------------------------------------------

TEST_F(HIDProxyTest, ReportsAndBulkFromAWorkerThread)
{
    auto device = addDevice(L"W1");
    device->interfaces = {usbsim::Interface{3, 0, 0, {}}, usbsim::Interface{0xFF, 0, 0, {usbsim::Endpoint{0x02, 2, 64}}}};
    // The answer is the id byte and one data byte, so readReport() returns a single 0x42.
    device->onFeatureRead = [](usbsim::Device &, uint8_t *buffer, size_t) {
        buffer[1] = 0x42;
        return 2;
    };
    HIDProxyDesktop proxy; // made on this thread, driven from another
    ASSERT_TRUE(proxy.setDevice("0483:a26a:W1"));
    int written = 0;
    bool readOk = false;
    QByteArray status;
    // The results are plain variables captured by reference. They are read after join(), which
    // also keeps this thread from using the proxy at the same time.
    std::thread worker([&] {
        for (int block = 0; block < 8; ++block)
            written += proxy.bulkWrite(1, QByteArray(512, char(block)), 5000) ? 1 : 0;
        proxy.writeReport(QByteArray("done"), 1);
        readOk = proxy.readReport(1, &status, 1);
    });
    worker.join();
    EXPECT_EQ(written, 8);
    EXPECT_TRUE(readOk);
    EXPECT_EQ(status, QByteArray("\x42"));
    // 512 is a multiple of the packet size, so each of the eight blocks is followed by an empty
    // transfer: 8 * 2 = 16.
    EXPECT_EQ(device->bulkOut().size(), 16u);
}

TEST_F(HIDProxyTest, LibrariesAreInitialisedOncePerProcess)
{
    HIDProxyDesktop first;
    // The counts are taken after the first proxy instead of being compared with 1, because earlier
    // tests may already have initialised the libraries.
    const int hid = usbsim::hidInitCount();
    const int usb = usbsim::usbInitCount();
    HIDProxyDesktop second;
    EXPECT_EQ(usbsim::hidInitCount(), hid);
    EXPECT_EQ(usbsim::usbInitCount(), usb);
    EXPECT_NE(HIDProxyDesktop::usbContext(), nullptr);
    EXPECT_EQ(first.backendType(), 1);
}

} // namespace

#include "DeviceResources.h"

#include <QFile>

TEST(DeviceResourcesTest, UdevRulesCoverTheHidAndTheUsbNode)
{
    // Must come before the ":/" path is opened: resources linked in from a static library are not
    // registered until they are initialised explicitly.
    initDeviceResources();
    QFile rules(QStringLiteral(":/device/99-zorv-usb.rules"));
    ASSERT_TRUE(rules.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(rules.readAll());
    // The usb rule covers the node libusb opens, the hidraw rule the one for raw HID access. udev
    // compares these ids as text, and the system reports them in lower case, so "a26a" has to be
    // written that way.
    EXPECT_TRUE(text.contains(QStringLiteral("SUBSYSTEM==\"usb\", ATTR{idVendor}==\"0483\", ATTR{idProduct}==\"a26a\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("KERNEL==\"hidraw*\"")));
}
