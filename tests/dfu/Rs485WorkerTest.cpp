#include "DfuStatus.h"
#include "PackageBuilder.h"
#include "PtyPair.h"
#include "SimRs485Bootloader.h"
#include "TestSupport.h"
#include "UARTCommunicator.h"
#include "hiddfu_runner.h"
#include "hiddfu_worker.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

struct Report
{
    int code;
    QVariant param;
};

// A runner in RS485 mode, a communicator on one end of a pty pair and a
// simulated bootloader on the other.
class Rs485Flash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!pair.failure().isEmpty())
            GTEST_SKIP() << pair.failure().toStdString();
        QObject::connect(&runner, &hiddfu_runner::error, [this](int code, QVariant param) {
            reports.append({code, param});
        });
        QObject::connect(&runner, &hiddfu_runner::progress, [this](int value) { progress.append(value); });
        runner.workerObject()->setBusyLimits(1500, 1500);
    }

    // A new bootloader on the line; the reports so far are forgotten.
    void startBootloader(const SimRs485Bootloader::Config &config = SimRs485Bootloader::Config())
    {
        reports.clear();
        progress.clear();
        sim.reset(new SimRs485Bootloader(pair.peerPath(), config));
        ASSERT_TRUE(sim->isOpen());
        ASSERT_TRUE(comm.open(pair.devicePath()));
        comm.setTarget(config.address);
    }

    // Results 0..4 end an operation; waits for it and for the runner to be idle.
    bool runToEnd(const QString &op, const QByteArray &image, int ms = 30000)
    {
        runner.start(op, &comm, image);
        return waitUntil([this] { return finalReports() > 0 && !runner.isBusy(); }, ms);
    }

    int finalReports() const
    {
        int n = 0;
        for (const Report &r : reports)
            n += r.code >= 0 && r.code <= 4;
        return n;
    }

    Report finalReport() const
    {
        for (const Report &r : reports)
            if (r.code >= 0 && r.code <= 4)
                return r;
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

    PtyPair pair;
    QScopedPointer<SimRs485Bootloader> sim;
    UARTCommunicator comm;
    hiddfu_runner runner{hiddfu_runner::Rs485};
    QList<Report> reports;
    QList<int> progress;
};

} // namespace

TEST_F(Rs485Flash, ImagesOfEverySizeLandWhole)
{
    struct Case
    {
        int size;
        QList<int> percents; // after the 0 that starts the writing
    } cases[] = {{1, {100}}, {248, {100}}, {250, {1, 100}}, {1000, {25, 50, 74, 75, 100}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        SimRs485Bootloader::Config config;
        startBootloader(config);
        const QByteArray image = patternImage(c.size);
        ASSERT_TRUE(runToEnd("flash", image));
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, 0);
        EXPECT_FALSE(finalReport().param.isValid());
        EXPECT_EQ(logLines(), QStringList({"Erasing...", "flashing"}));
        EXPECT_EQ(sim->flash(), imageAlone(image, int(config.limit)));
        // The line is back in the application's thread.
        EXPECT_EQ(comm.thread(), QCoreApplication::instance()->thread());
        QList<int> writing = progress;
        writing.removeAll(-1);
        ASSERT_FALSE(writing.isEmpty());
        EXPECT_EQ(writing.first(), 0);
        EXPECT_EQ(writing.mid(1), c.percents);
        EXPECT_TRUE(progress.contains(-1)); // erase ticks
        // The first block goes last; the rest carry exactly the image bytes.
        const QList<QByteArray> got = sim->received();
        QList<QByteArray> data;
        for (const QByteArray &m : got)
            if (m.at(0) == 0x02)
                data << m;
        ASSERT_FALSE(data.isEmpty());
        EXPECT_EQ(data.last(), QByteArray(1, 0x02) + image.left(248));
        if (c.size == 250) {
            EXPECT_EQ(data.first(), QByteArray(1, 0x02) + image.mid(248));
        }
        comm.close();
        sim.reset();
    }
}

// A bootloader may show a set or a moved address a few status reads after it
// shows itself idle. The image still lands whole; one that never moves its
// address stops the flash before the next block would land on the last one.
TEST_F(Rs485Flash, AddressesShownLateAreWaitedFor)
{
    struct Case
    {
        const char *name;
        int setLateReads;
        int blockLateReads;
        int code;
        QString param;
        int dataMessages; // sent when the operation failed
    } cases[] = {
        {"after a block, one read late", 0, 1, 0, QString(), 0},
        {"after a block, four reads late", 0, 4, 0, QString(), 0},
        {"after a set address, three reads late", 3, 0, 0, QString(), 0},
        {"after a block, never", 0, -1, 2,
         "data transfer: the device did not move its write address to 496 (it shows 248)", 1},
        {"after a set address, never", -1, 0, 2, "get status / set address", 0},
    };
    const QByteArray image = patternImage(1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimRs485Bootloader::Config config;
        config.addressDelayPolls = c.setLateReads;
        config.blockAddressLateReads = c.blockLateReads;
        startBootloader(config);
        ASSERT_TRUE(runToEnd("flash", image));
        pumpEvents(50);
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, c.code);
        EXPECT_EQ(finalReport().param.toString(), c.param);
        EXPECT_EQ(comm.thread(), QCoreApplication::instance()->thread());
        if (c.code == 0) {
            EXPECT_EQ(sim->flash(), imageAlone(image, int(config.limit)));
            EXPECT_TRUE(progress.contains(100));
        } else {
            // Nothing went out after the failure; the image's first block,
            // which makes it start, was never written.
            EXPECT_EQ(sim->dataMessages(), c.dataMessages);
            EXPECT_EQ(sim->flash().left(248), QByteArray(248, char(0xFF)));
            EXPECT_FALSE(progress.contains(100));
        }
        comm.close();
        sim.reset();
    }
}

TEST_F(Rs485Flash, FailuresAreReportedOnce)
{
    struct Case
    {
        const char *name;
        SimRs485Bootloader::Config config;
        int imageSize;
        int code;
        QString param;
    };
    SimRs485Bootloader::Config busy;
    busy.busyForever = true;
    SimRs485Bootloader::Config lost;
    lost.loseBlock = 1;
    SimRs485Bootloader::Config writeError;
    writeError.errorAtBlock = 1;
    writeError.errorCode = 5;
    SimRs485Bootloader::Config corrupt;
    corrupt.corruptStatus = true;
    SimRs485Bootloader::Config silent;
    silent.silent = true;
    SimRs485Bootloader::Config small;
    small.limit = 500;
    const Case cases[] = {
        {"busy device", busy, 300, 2, "erase timeout"},
        {"lost block", lost, 1000, 2, "data transfer: the device did not move its write address to 744 (it shows 496)"},
        {"write error", writeError, 1000, 4, "flashing at 25. internal error write to non-erased area"},
        {"corrupt status frames", corrupt, 300, 2, "get status"},
        {"no answer", silent, 300, 2, "get status"},
        {"too big for the device", small, 1000, 4, "flashing at 25. internal error overrun"},
        {"empty image", SimRs485Bootloader::Config(), 0, 3, "The firmware image is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startBootloader(c.config);
        ASSERT_TRUE(runToEnd("flash", patternImage(c.imageSize)));
        pumpEvents(100);
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, c.code);
        EXPECT_EQ(finalReport().param.toString(), c.param);
        EXPECT_FALSE(progress.contains(100));
        EXPECT_EQ(comm.thread(), QCoreApplication::instance()->thread());
        comm.close();
        sim.reset();
    }
}

TEST_F(Rs485Flash, AbortStopsAtAnyPointAndStartsNothing)
{
    SimRs485Bootloader::Config config;
    config.busyForever = true;
    startBootloader(config);
    runner.workerObject()->setBusyLimits(60000, 60000);
    runner.start("flash", &comm, patternImage(600));
    ASSERT_TRUE(waitUntil([this] { return progress.contains(-1); }));
    runner.abort();
    ASSERT_TRUE(waitUntil([this] { return finalReports() > 0; }));
    EXPECT_EQ(finalReports(), 1);
    EXPECT_EQ(finalReport().code, 2);
    EXPECT_EQ(finalReport().param.toString(), "aborted");
    EXPECT_EQ(comm.thread(), QCoreApplication::instance()->thread());
    // Nothing was written and no control command left the device's bootloader.
    EXPECT_EQ(sim->dataMessages(), 0);
    EXPECT_TRUE(sim->controls().isEmpty());
    // The runner is wound down: no further operation starts.
    reports.clear();
    runner.start("eerase", &comm, QByteArray());
    pumpEvents(50);
    EXPECT_EQ(finalReport().param.toString(), "Unsupported operation");
}

TEST_F(Rs485Flash, StorageEraseAndRunnerRefusals)
{
    startBootloader();
    runner.start("Flash", &comm, QByteArray());
    pumpEvents(20);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first().param.toString(), "Unsupported operation");
    EXPECT_FALSE(runner.isBusy());
    reports.clear();

    runner.start("eerase", &comm, QByteArray());
    runner.start("eerase", &comm, QByteArray()); // while busy
    ASSERT_TRUE(waitUntil([this] { return !runner.isBusy() && finalReports() >= 2; }, 10000));
    EXPECT_EQ(reports.first().code, 2);
    EXPECT_EQ(reports.first().param.toString(), "Busy");
    EXPECT_EQ(finalReport().code, 2); // the first final report is "Busy"
    EXPECT_EQ(reports.last().code, 0);
    EXPECT_FALSE(reports.last().param.isValid());
    EXPECT_EQ(logLines(), QStringList{"Erasing eeprom..."});
    EXPECT_EQ(sim->eraseCount(), 1);
    EXPECT_EQ(sim->received().first(), hexBytes("0110"));
    EXPECT_EQ(comm.thread(), QCoreApplication::instance()->thread());
}

TEST_F(Rs485Flash, StatusReadDropsStaleRepliesAndChecksTheSender)
{
    startBootloader();
    DfuStatus status;
    // A stale reply in the queue is not taken for the answer.
    const UARTMessage stale{0x21, QByteArray(15, '\x7F')};
    comm.setTarget(0x21);
    ASSERT_TRUE(comm.sendto(0x21, hexBytes("04"))); // its reply goes unread
    ASSERT_TRUE(comm.waitMessageReady(2000));
    ASSERT_TRUE(readDfuStatus(&comm, &status));
    EXPECT_EQ(status.board, SimRs485Bootloader::Config().board);
    EXPECT_EQ(status.limit, 4096u);
    EXPECT_EQ(comm.queue(), 0);
    // Another address: no reply from the target, so the read fails, bounded.
    comm.setTarget(0x22);
    status.board = 1;
    EXPECT_FALSE(readDfuStatus(&comm, &status));
    EXPECT_EQ(status.board, 1u);
    Q_UNUSED(stale);
}

TEST_F(Rs485Flash, StatusFromAnotherDeviceIsRefused)
{
    // Every status reply comes from another address on the line.
    SimRs485Bootloader::Config config;
    config.foreignReplies = hexBytes("03");
    startBootloader(config);
    ASSERT_TRUE(runToEnd("flash", patternImage(300)));
    EXPECT_EQ(finalReports(), 1);
    EXPECT_EQ(finalReport().code, 2);
    EXPECT_EQ(finalReport().param.toString(), "get status");
    // The device did answer; the answer was not taken.
    EXPECT_TRUE(sim->received().contains(hexBytes("03")));
    EXPECT_EQ(sim->dataMessages(), 0);
    EXPECT_EQ(comm.thread(), QCoreApplication::instance()->thread());
}

TEST_F(Rs485Flash, StorageEraseOutlastsTheFlashEraseLimit)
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
         hiddfu_worker::DefaultStorageEraseLimitMs, 0, QString()},
        {"flash erase as long", "flash", false, hiddfu_worker::DefaultStorageEraseLimitMs, 2, "erase timeout"},
        {"storage erase that never ends is still bounded", "eerase", true, 300, 2, "erase timeout"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimRs485Bootloader::Config config;
        config.erasePolls = 12; // 1.2 s of polls at the least
        config.busyForever = c.busyForever;
        startBootloader(config);
        runner.workerObject()->setStorageEraseLimit(c.storageLimitMs);
        ASSERT_TRUE(runToEnd(c.op, QByteArray(c.op) == "flash" ? patternImage(300) : QByteArray()));
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, c.code);
        EXPECT_EQ(finalReport().param.toString(), c.param);
        comm.close();
        sim.reset();
    }
}

// A bootloader that shows its erasing bit only from its second status read
// is taken for erased by the erase wait; the address wait after it then
// meets the erase still running and waits it out, bounded by the erase's
// own limit. And one that shows its moved address while still busy writing
// or erasing for a few reads refuses a block sent meanwhile: every block
// waits until it is idle.
TEST_F(Rs485Flash, LateEraseAndBusyAfterTheAddressMovedAreWaitedOut)
{
    struct Case
    {
        const char *name;
        int eraseLateReads;
        int movedBusyReads;
        quint8 movedBusyState;
        int eraseLimitMs;
        int code;
        QString param;
    } cases[] = {
        {"erasing shown one read late", 1, 0, 0, 60000, 0, QString()},
        {"still writing after the address moved", 0, 3, 0x02, 1500, 0, QString()},
        {"still erasing after the address moved", 0, 3, 0x01, 1500, 0, QString()},
        {"erasing shown late, longer than the erase may take", 1, 0, 0, 300, 2, "erase timeout"},
    };
    const QByteArray image = patternImage(1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimRs485Bootloader::Config config;
        config.eraseLateReads = c.eraseLateReads;
        if (c.eraseLateReads > 0)
            config.erasePolls = 24; // more reads than the address wait makes
        config.movedBusyReads = c.movedBusyReads;
        config.movedBusyState = c.movedBusyState;
        startBootloader(config);
        runner.workerObject()->setBusyLimits(c.eraseLimitMs, 1500);
        ASSERT_TRUE(runToEnd("flash", image));
        pumpEvents(50);
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, c.code);
        EXPECT_EQ(finalReport().param.toString(), c.param);
        EXPECT_EQ(comm.thread(), QCoreApplication::instance()->thread());
        if (c.code == 0) {
            EXPECT_EQ(sim->flash(), imageAlone(image, int(config.limit)));
            EXPECT_TRUE(progress.contains(100));
        } else {
            EXPECT_EQ(sim->dataMessages(), 0);
            EXPECT_EQ(sim->flash(), QByteArray(int(config.limit), char(0xFF)));
        }
        comm.close();
        sim.reset();
    }
}

// An erase that ends in a bootloader error is an erase error, also when the
// bootloader shows its erase one read late and the address wait meets it:
// nothing is written after it.
TEST_F(Rs485Flash, AnEraseThatFailsIsAnEraseError)
{
    struct Case
    {
        const char *name;
        int eraseLateReads;
        int imageSize;
    } cases[] = {
        {"erase shown at once", 0, 1000},
        {"erase shown one read late", 1, 1000},
        {"one block, erase shown one read late", 1, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimRs485Bootloader::Config config;
        config.eraseLateReads = c.eraseLateReads;
        config.erasePolls = 4;
        config.eraseError = 1; // "flash operation"
        startBootloader(config);
        ASSERT_TRUE(runToEnd("flash", patternImage(c.imageSize)));
        pumpEvents(50);
        EXPECT_EQ(finalReports(), 1);
        EXPECT_EQ(finalReport().code, int(hiddfu_worker::EraseError));
        EXPECT_FALSE(finalReport().param.isValid());
        EXPECT_EQ(comm.thread(), QCoreApplication::instance()->thread());
        EXPECT_EQ(sim->eraseCount(), 1);
        EXPECT_EQ(sim->dataMessages(), 0);
        EXPECT_EQ(sim->flash(), QByteArray(int(config.limit), char(0xFF)));
        EXPECT_FALSE(progress.contains(100));
        comm.close();
        sim.reset();
    }
}
