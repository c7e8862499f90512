/*
 * Drives the flash and storage erase operations of the runner in USB mode against a simulated
 * bootloader, and checks both what reaches the device and what is reported. attach() puts a fresh
 * device and proxy in place, runToEnd() starts an operation and waits for its end, and the helpers
 * sort the collected signals into final reports, log lines and percentages. An image longer than
 * one block goes out from its second block on, and its first block is written last, so an
 * interrupted flash leaves the start erased. Table rows set the delays and faults of the
 * simulation.
 */
#include "DfuStatus.h"
#include "HIDProxyDesktop.h"
#include "PackageBuilder.h"
#include "SimUsbBootloader.h"
#include "TestSupport.h"
#include "hiddfu_runner.h"
#include "hiddfu_worker.h"

#include <gtest/gtest.h>

namespace {

// One error() signal: codes 0 to 4 end an operation, 0 being success, and 5 carries a log line.
struct Report
{
    int code;
    QVariant param;
};

// A runner in USB mode and a proxy opened on a simulated bootloader.
class UsbFlash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        usbsim::reset();
        QObject::connect(&runner, &hiddfu_runner::error, [this](int code, QVariant param) {
            reports.append({code, param});
        });
        QObject::connect(&runner, &hiddfu_runner::progress, [this](int value) { progress.append(value); });
        // Short limits let a device that stays busy fail after about 1.5 s; the first one bounds
        // the flash erase.
        runner.workerObject()->setBusyLimits(1500, 1500);
    }

    void TearDown() override
    {
        proxy.reset();
        usbsim::reset();
    }

    void attach(const SimUsbBootloader::Config &config = SimUsbBootloader::Config())
    {
        // The order matters: the proxy lets go first, then the simulated USB devices are cleared,
        // because the old device's callbacks point into the simulation that the next line deletes.
        proxy.reset();
        usbsim::reset();
        sim.reset(new SimUsbBootloader(config));
        proxy.reset(new HIDProxyDesktop(nullptr));
        const QStringList ids = proxy->enumerate("Velmora", "ZORV-BOOT");
        // Just the device added above may be found, so the first id is sure to be the new
        // simulation.
        ASSERT_EQ(ids.size(), 1);
        ASSERT_TRUE(proxy->setDevice(ids.first()));
        // Table tests attach once per row, so the reports of the row before must not count.
        reports.clear();
        progress.clear();
    }

    bool runToEnd(const QString &op, const QByteArray &image, int ms = 30000)
    {
        runner.start(op, proxy.data(), image);
        // A final report alone is not the end: the runner must be idle too before the next start.
        // False means that ms ran out first.
        return waitUntil([this] { return finalReports() > 0 && !runner.isBusy(); }, ms);
    }

    int finalReports() const
    {
        int n = 0;
        // The comparison adds 1 for a final code and 0 for another one.
        for (const Report &r : reports)
            n += r.code >= 0 && r.code <= 4;
        return n;
    }

    Report finalReport() const
    {
        for (const Report &r : reports)
            if (r.code >= 0 && r.code <= 4)
                return r;
        // -1 is no final code, so a run without an end cannot pass for success, which is 0.
        return {-1, QVariant()};
    }

    QStringList logLines() const
    {
        QStringList lines;
        for (const Report &r : reports)
            if (r.code == 5)
                lines << r.param.toString();
        return lines;
    }

    QList<int> percents() const
    {
        QList<int> values = progress;
        // -1 is sent while the device erases; it is not a percentage.
        values.removeAll(-1);
        return values;
    }

    QScopedPointer<SimUsbBootloader> sim;
    QScopedPointer<HIDProxy> proxy;
    hiddfu_runner runner{hiddfu_runner::Usb};
    QList<Report> reports;
    QList<int> progress;
};

} // namespace

// The device reports an end address, 0x08010000, and the status holds the size, 0x10000. When the
// feature read fails, the status comes from an input report instead, and bit 0 of the quirks
// records that for the reads after it.
TEST_F(UsbFlash, StatusReportAndInputFallback)
{
    SimUsbBootloader::Config config;
    config.limit = 0x08010000;
    attach(config);
    DfuStatus status;
    ASSERT_TRUE(readDfuStatus(proxy.data(), &status));
    EXPECT_EQ(status.limit, 0x10000u);
    EXPECT_EQ(status.board, config.board);
    EXPECT_EQ(proxy->quirks() & 1, 0);

    config.featureFails = true;
    attach(config);
    ASSERT_TRUE(readDfuStatus(proxy.data(), &status));
    EXPECT_EQ(proxy->quirks() & 1, 1); // input reports from now on
    ASSERT_TRUE(readDfuStatus(proxy.data(), &status));

    proxy->close();
    // A marker value: a failed read must leave the caller's status as it was.
    status.board = 77;
    EXPECT_FALSE(readDfuStatus(proxy.data(), &status));
    EXPECT_EQ(status.board, 77u);
    EXPECT_FALSE(readDfuStatus(static_cast<HIDProxy *>(nullptr), &status));
}

// Reports carry 56 bytes. For 300 bytes the address is set to 56, four blocks of 56 bytes and one
// of 20 follow, and then it is set to 0 for the first block. The percentages count image bytes
// without padding: 56 of 300 shows as 19, 244 as 81, and the first block brings 100.
TEST_F(UsbFlash, ReportPathImagesLandWhole)
{
    struct Case
    {
        int size;
        QList<quint32> addresses;
        QList<int> percents;
    } cases[] = {
        {56, {0}, {0, 100}},
        {57, {56, 0}, {0, 2, 100}},
        {1, {0}, {0, 100}},
        {300, {56, 0}, {0, 19, 37, 56, 75, 81, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        attach();
        const QByteArray image = patternImage(c.size);
        ASSERT_TRUE(runToEnd("flash", image));
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, 0);
        EXPECT_EQ(logLines(), QStringList({"Erasing...", "flashing"}));
        // Two addresses are enough for a long image, since the device moves on by itself after
        // each block.
        EXPECT_EQ(sim->addressesSet(), c.addresses);
        EXPECT_EQ(percents(), c.percents);
        // The image and nothing else: the padding of a short block is the
        // erased value.
        EXPECT_EQ(sim->flash(), imageAlone(image, int(sim->flashSize())));
    }
}

// With 512-byte bulk blocks, 1000 bytes go out as 488 at address 512 and then 512 at address 0;
// 488 of 1000 shows as 49 percent.
TEST_F(UsbFlash, BulkPathAndItsFallback)
{
    SimUsbBootloader::Config config;
    config.bulk = true;
    attach(config);
    const QByteArray image = patternImage(1000);
    ASSERT_TRUE(runToEnd("flash", image));
    EXPECT_EQ(finalReport().code, 0);
    EXPECT_EQ(sim->addressesSet(), (QList<quint32>{512, 0}));
    EXPECT_EQ(sim->bulkSizes(), (QList<int>{488, 512}));
    EXPECT_EQ(percents(), (QList<int>{0, 49, 100}));
    EXPECT_EQ(sim->flash().left(1000), image);
    EXPECT_EQ(sim->dataBlocks(), 2);

    // A device that refuses the first bulk block is flashed over reports.
    config.refuseBulk = true;
    attach(config);
    ASSERT_TRUE(runToEnd("flash", image));
    EXPECT_EQ(finalReports(), 1);
    EXPECT_EQ(finalReport().code, 0);
    EXPECT_EQ(logLines(), QStringList({"Erasing...", "flashing",
                                       "Bulk interface not supported - fallback to the slower one", "Erasing...",
                                       "flashing"}));
    // The fallback starts over with an erase of its own.
    EXPECT_EQ(sim->eraseCount(), 2);
    EXPECT_EQ(sim->flash().left(1000), image);
}

// The numbers in the messages follow from the block order. Over reports, block 0 moves the address
// from 56 to 112; block 1 is lost, so 168 is expected and 112 shown. With the error at block 2,
// 112 of 300 bytes are done, 37 percent. Over bulk, block 0 of the 1500-byte image moves the
// address from 512 to 1024, and the lost 476 bytes would have moved it to 1500.
TEST_F(UsbFlash, FailuresAreReportedOnce)
{
    struct Case
    {
        const char *name;
        SimUsbBootloader::Config config;
        int imageSize;
        int code;
        QString param;
    };
    SimUsbBootloader::Config busy;
    busy.busyForever = true;
    SimUsbBootloader::Config lost;
    lost.loseBlock = 1;
    SimUsbBootloader::Config writeError;
    writeError.errorAtBlock = 2;
    SimUsbBootloader::Config bulkLost;
    bulkLost.bulk = true;
    bulkLost.loseBlock = 1;
    SimUsbBootloader::Config bulkError;
    bulkError.bulk = true;
    bulkError.errorAtBlock = 1;
    bulkError.errorCode = 7;
    const Case cases[] = {
        {"busy device", busy, 300, 2, "erase timeout"},
        {"lost block", lost, 300, 2, "data transfer: the device did not move its write address to 168 (it shows 112)"},
        {"write error", writeError, 300, 4, "flashing at 37. internal error write to non-erased area"},
        {"bulk lost block", bulkLost, 1500, 2,
         "data bulk transfer: the device did not move its write address to 1500 (it shows 1024)"},
        {"bulk write error", bulkError, 1500, 4, "flashing at 34. internal error crc error"},
        {"empty image", SimUsbBootloader::Config(), 0, 3, "The firmware image is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        attach(c.config);
        ASSERT_TRUE(runToEnd("flash", patternImage(c.imageSize)));
        // Leaves time for a second final report, which would break the count below.
        pumpEvents(100);
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, c.code);
        EXPECT_EQ(finalReport().param.toString(), c.param);
        EXPECT_FALSE(percents().contains(100));
        // controls() holds commands other than set address and the two erases; a failed flash must
        // send none of them.
        EXPECT_TRUE(sim->controls().isEmpty());
    }
}

TEST_F(UsbFlash, AbortDuringEraseSendsNothingMore)
{
    SimUsbBootloader::Config config;
    config.busyForever = true;
    attach(config);
    // A long limit, so that the abort ends the erase and not a timeout.
    runner.workerObject()->setBusyLimits(60000, 60000);
    runner.start("flash", proxy.data(), patternImage(600));
    // -1 shows that the erase has begun, so the abort meets the runner in its erase wait.
    ASSERT_TRUE(waitUntil([this] { return progress.contains(-1); }));
    runner.abort();
    ASSERT_TRUE(waitUntil([this] { return finalReports() > 0; }));
    EXPECT_EQ(finalReport().param.toString(), "aborted");
    EXPECT_EQ(finalReports(), 1);
    EXPECT_EQ(sim->dataBlocks(), 0);
    EXPECT_TRUE(sim->addressesSet().isEmpty());
    EXPECT_TRUE(sim->controls().isEmpty());
}

// The storage erase has a command of its own: it takes no image and must leave the flash erase
// count at 0.
TEST_F(UsbFlash, StorageErase)
{
    attach();
    ASSERT_TRUE(runToEnd("eerase", QByteArray()));
    EXPECT_EQ(finalReport().code, 0);
    EXPECT_EQ(finalReport().param.toString(), "SPI flash erased");
    EXPECT_EQ(sim->storageErases(), 1);
    EXPECT_EQ(sim->eraseCount(), 0);
}

// A delay of 3 shows the old address on three status reads and the new one on the fourth. A
// negative delay keeps the old one for good; then no block may go out, because it would land where
// the device still points.
TEST_F(UsbFlash, AddressesAppliedLateAreWaitedFor)
{
    struct Case
    {
        const char *name;
        bool bulk;
        int addressDelayPolls;
        int code;
        QString param;
    } cases[] = {
        {"bulk, address applied on the fourth status read", true, 3, 0, QString()},
        {"reports, address applied on the fourth status read", false, 3, 0, QString()},
        {"bulk, address never applied", true, -1, 2, "get status / set address"},
        {"reports, address never applied", false, -1, 2, "set address"},
    };
    const QByteArray image = patternImage(1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimUsbBootloader::Config config;
        config.bulk = c.bulk;
        config.addressDelayPolls = c.addressDelayPolls;
        attach(config);
        ASSERT_TRUE(runToEnd("flash", image));
        pumpEvents(50);
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, c.code);
        EXPECT_EQ(finalReport().param.toString(), c.param);
        // Over bulk the whole operation stays on the bulk interface.
        EXPECT_FALSE(logLines().contains("Bulk interface not supported - fallback to the slower one"));
        if (c.code == 0) {
            EXPECT_EQ(sim->flash().left(image.size()), image);
            EXPECT_EQ(sim->addressesSet(), (QList<quint32>{quint32(c.bulk ? 512 : 56), 0}));
        } else {
            // Nothing was written at an address the device had not taken.
            EXPECT_EQ(sim->dataBlocks(), 0);
            EXPECT_EQ(sim->flash(), QByteArray(int(sim->flashSize()), char(0xFF)));
        }
    }
}

// Twelve polls outlast the 300 ms flash erase limit, yet the storage erase must pass, because it
// has a limit of its own. The last row sets that one to 300 ms too and keeps the device busy, to
// show that this wait also ends.
TEST_F(UsbFlash, StorageEraseOutlastsTheFlashEraseLimit)
{
    runner.workerObject()->setBusyLimits(300, 1500);
    struct Case
    {
        const char *name;
        const char *op;
        bool busyForever;
        int storageLimitMs;
        int code;
        QString param;
    } cases[] = {
        {"storage erase longer than a flash erase may take", "eerase", false,
         hiddfu_worker::DefaultStorageEraseLimitMs, 0, "SPI flash erased"},
        {"flash erase as long", "flash", false, hiddfu_worker::DefaultStorageEraseLimitMs, 2, "erase timeout"},
        {"storage erase that never ends is still bounded", "eerase", true, 300, 2, "erase timeout"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimUsbBootloader::Config config;
        config.erasePolls = 12; // 1.2 s of polls at the least
        config.busyForever = c.busyForever;
        attach(config);
        // The runner lives through all the rows, so each row sets the limit again.
        runner.workerObject()->setStorageEraseLimit(c.storageLimitMs);
        // QByteArray compares the text; two char pointers would compare addresses.
        ASSERT_TRUE(runToEnd(c.op, QByteArray(c.op) == "flash" ? patternImage(300) : QByteArray()));
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, c.code);
        EXPECT_EQ(finalReport().param.toString(), c.param);
    }
}

// After a block the bootloader may show its moved address a few status reads
// after it shows writing finished. The image still lands whole; one that
// never moves its address stops the flash before the next block would land
// on the last one.
TEST_F(UsbFlash, AddressesShownLateAfterABlockAreWaitedFor)
{
    struct Case
    {
        const char *name;
        bool bulk;
        int lateReads;
        int code;
        QString param;
    } cases[] = {
        {"bulk, one read late", true, 1, 0, QString()},
        {"bulk, five reads late", true, 5, 0, QString()},
        {"reports, one read late", false, 1, 0, QString()},
        {"reports, five reads late", false, 5, 0, QString()},
        {"bulk, never moved", true, -1, 2,
         "data bulk transfer: the device did not move its write address to 1000 (it shows 512)"},
        {"reports, never moved", false, -1, 2,
         "data transfer: the device did not move its write address to 112 (it shows 56)"},
    };
    // Over bulk the block sent first is 488 bytes at 512, so 1000 is the address expected after
    // it; over reports it is 56 bytes at 56, so 112 is.
    const QByteArray image = patternImage(1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimUsbBootloader::Config config;
        config.bulk = c.bulk;
        config.blockAddressLateReads = c.lateReads;
        attach(config);
        ASSERT_TRUE(runToEnd("flash", image));
        pumpEvents(50);
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, c.code);
        EXPECT_EQ(finalReport().param.toString(), c.param);
        EXPECT_FALSE(logLines().contains("Bulk interface not supported - fallback to the slower one"));
        if (c.code == 0) {
            EXPECT_EQ(sim->flash(), imageAlone(image, int(sim->flashSize())));
            EXPECT_EQ(percents().last(), 100);
        } else {
            // One block went out and nothing after it: the image's first
            // block, which makes it start, was never written.
            const int block = c.bulk ? 512 : 56;
            EXPECT_EQ(sim->dataBlocks(), 1);
            EXPECT_EQ(sim->flash().left(block), QByteArray(block, char(0xFF)));
            EXPECT_FALSE(percents().contains(100));
        }
    }
}

// A bootloader that shows its erasing bit only from its second status read
// is taken for erased by the erase wait; the address wait after it then
// meets the erase still running and waits it out, bounded by the erase's
// own limit, not the address's second.
TEST_F(UsbFlash, AnEraseShownOneReadLateIsWaitedOut)
{
    struct Case
    {
        const char *name;
        bool bulk;
        int imageSize;
        int eraseLimitMs;
        int code;
        QString param;
    } cases[] = {
        {"reports", false, 1000, 60000, 0, QString()},
        {"reports, one block", false, 40, 60000, 0, QString()},
        {"bulk", true, 1000, 60000, 0, QString()},
        {"bulk, one block", true, 400, 60000, 0, QString()},
        {"reports, longer than the erase may take", false, 1000, 300, 2, "erase timeout"},
        {"bulk, longer than the erase may take", true, 1000, 300, 2, "erase timeout"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimUsbBootloader::Config config;
        config.bulk = c.bulk;
        // The first status read shows no erase although it runs. The simulation takes a new
        // address at once, so the address alone would look ready while a block would still be
        // refused.
        config.eraseLateReads = 1;
        config.erasePolls = 24; // more reads than the address wait makes
        attach(config);
        // The 24 polls take longer than the fixture's 1500 ms, so the rows that must pass get
        // 60000; the 300 ms rows must end in the erase's own timeout.
        runner.workerObject()->setBusyLimits(c.eraseLimitMs, 1500);
        const QByteArray image = patternImage(c.imageSize);
        ASSERT_TRUE(runToEnd("flash", image));
        pumpEvents(50);
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, c.code);
        EXPECT_EQ(finalReport().param.toString(), c.param);
        // The erase has to be waited out, not sent again.
        EXPECT_EQ(sim->eraseCount(), 1);
        if (c.code == 0) {
            EXPECT_EQ(sim->flash(), imageAlone(image, int(sim->flashSize())));
        } else {
            EXPECT_EQ(sim->dataBlocks(), 0);
            // The simulation clears its flash as soon as the command arrives, so even a timed-out
            // erase leaves 0xFF throughout.
            EXPECT_EQ(sim->flash(), QByteArray(int(sim->flashSize()), char(0xFF)));
        }
    }
}

// A bootloader may show its moved write address (after a block, after a set
// address) while it is still busy writing or erasing for a few reads; a
// block sent meanwhile is refused. Every block waits until it is idle.
TEST_F(UsbFlash, BusyAfterTheAddressMovedIsWaitedOut)
{
    struct Case
    {
        const char *name;
        bool bulk;
        quint8 busyState;
        int imageSize; // blocks after blocks, besides the first one last
    } cases[] = {
        {"reports, still writing", false, 0x02, 600},
        {"reports, still erasing", false, 0x01, 600},
        {"bulk, still writing", true, 0x02, 1600},
        {"bulk, still erasing", true, 0x01, 1600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimUsbBootloader::Config config;
        config.bulk = c.bulk;
        // After each written block and each set address, three status reads show the new address
        // together with the busy bit; a block sent in that time gets error 2 and is not written.
        config.movedBusyReads = 3;
        config.movedBusyState = c.busyState;
        attach(config);
        // 600 bytes make eleven reports and 1600 bytes four bulk blocks, so several blocks follow
        // one another before the first one is written last.
        const QByteArray image = patternImage(c.imageSize);
        ASSERT_TRUE(runToEnd("flash", image));
        pumpEvents(50);
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, 0) << finalReport().param.toString().toStdString();
        EXPECT_EQ(sim->flash(), imageAlone(image, int(sim->flashSize())));
        EXPECT_EQ(percents().last(), 100);
    }
}

// Over the bulk interface an image exactly as long as the space is written
// exactly. Should the device then refuse the bulk transfer, the reports it
// would fall back to pad the last block past the end: the flash stops there
// and says so, and nothing more is erased or written.
TEST_F(UsbFlash, BulkExactFitAndAFallbackThatWouldNotFit)
{
    struct Case
    {
        const char *name;
        bool refuseBulk;
        quint32 space;
        int code;
        QString param;
    } cases[] = {
        {"bulk, exact fit", false, 1000, 0, QString()},
        {"bulk refused, reports would pass the end", true, 1000, 2,
         "data bulk transfer: the device refused it, and in 56-byte reports the image needs 1008 bytes, 8 bytes "
         "more than the space available"},
        {"bulk refused, reports fit in whole blocks", true, 1008, 0, QString()},
    };
    // In reports, 1000 bytes need 18 blocks of 56, which is 1008 bytes: 8 too many for a space of
    // 1000, an exact fit for 1008.
    const QByteArray image = patternImage(1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimUsbBootloader::Config config;
        config.bulk = true;
        config.refuseBulk = c.refuseBulk;
        // The limit is an end address; the part above 0x08000000 becomes the flash size.
        config.limit = 0x08000000 + c.space;
        attach(config);
        ASSERT_TRUE(runToEnd("flash", image));
        pumpEvents(50);
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, c.code);
        EXPECT_EQ(finalReport().param.toString(), c.param);
        // Both refused rows log the fallback line, also the one that then stops because the
        // reports would not fit.
        EXPECT_EQ(logLines().contains("Bulk interface not supported - fallback to the slower one"), c.refuseBulk);
        if (c.code == 0) {
            EXPECT_EQ(sim->flash(), imageAlone(image, int(c.space)));
        } else {
            // Erased once, by the bulk path; no report went out after it.
            EXPECT_EQ(sim->eraseCount(), 1);
            EXPECT_EQ(sim->dataBlocks(), 0);
            // The address of the second bulk block went out before the transfer was refused; the
            // address 0 for the first block did not follow.
            EXPECT_EQ(sim->addressesSet(), QList<quint32>{512});
            EXPECT_EQ(sim->flash(), QByteArray(int(c.space), char(0xFF)));
        }
    }
}

// An erase that ends in a bootloader error is an erase error, also when the
// bootloader shows its erase one read late and the address wait meets it:
// nothing is written after it.
TEST_F(UsbFlash, AnEraseThatFailsIsAnEraseError)
{
    struct Case
    {
        const char *name;
        bool bulk;
        int eraseLateReads;
        int imageSize;
    } cases[] = {
        {"reports", false, 0, 1000},
        {"reports, erase shown one read late", false, 1, 1000},
        {"reports, one block, erase shown one read late", false, 1, 40},
        {"bulk", true, 0, 1000},
        {"bulk, erase shown one read late", true, 1, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimUsbBootloader::Config config;
        config.bulk = c.bulk;
        config.eraseLateReads = c.eraseLateReads;
        // The error appears on the fourth read that shows erasing. In the late rows the first read
        // looks idle, so the erase wait ends there and the address wait is the one that meets the
        // error.
        config.erasePolls = 4;
        config.eraseError = 1; // "flash operation"
        attach(config);
        ASSERT_TRUE(runToEnd("flash", patternImage(c.imageSize)));
        pumpEvents(50);
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, int(hiddfu_worker::EraseError));
        // An erase error comes without a text, unlike the timeout, which says "erase timeout".
        EXPECT_FALSE(finalReport().param.isValid());
        EXPECT_EQ(sim->eraseCount(), 1);
        EXPECT_EQ(sim->dataBlocks(), 0);
        EXPECT_EQ(sim->flash(), QByteArray(int(sim->flashSize()), char(0xFF)));
        EXPECT_FALSE(percents().contains(100));
    }
}
