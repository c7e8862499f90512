// The device text batch and the line quota driven with data: what a batch
// shows of a flood, what it tells it passed over, and how many report lines
// a flood of events gives.
#include "DeviceTextBatch.h"
#include "LineQuota.h"

#include <gtest/gtest.h>

namespace {

QStringList numbered(int from, int to)
{
    QStringList lines;
    for (int i = from; i < to; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

} // namespace

TEST(DeviceTextBatchTest, ABatchShowsTheNewestLinesAndCountsTheRest)
{
    const struct
    {
        const char *name;
        int capacity;
        int added;
        qint64 skipped;
    } cases[] = {
        {"nothing", 4, 0, 0},
        {"fewer than it holds", 4, 3, 0},
        {"exactly what it holds", 4, 4, 0},
        {"one more", 4, 5, 1},
        {"a flood", 4, 10003, 9999},
        {"a capacity of one", 1, 3, 2},
    };
    for (const auto &c : cases) {
        DeviceTextBatch batch(c.capacity);
        for (const QString &line : numbered(0, c.added))
            batch.add(line);
        EXPECT_EQ(batch.isEmpty(), c.added == 0) << c.name;
        const DeviceTextBatch::Batch taken = batch.take();
        EXPECT_EQ(taken.skipped, c.skipped) << c.name;
        EXPECT_EQ(taken.lines, numbered(int(c.skipped), c.added)) << c.name;
        EXPECT_TRUE(batch.isEmpty()) << c.name;
        // The next batch starts afresh, in order.
        batch.add(QStringLiteral("next"));
        const DeviceTextBatch::Batch next = batch.take();
        EXPECT_EQ(next.skipped, 0) << c.name;
        EXPECT_EQ(next.lines, QStringList{QStringLiteral("next")}) << c.name;
    }
}

TEST(DeviceTextBatchTest, BatchesFollowEachOtherWithoutLossBelowTheCapacity)
{
    DeviceTextBatch batch(100);
    QStringList shown;
    for (int round = 0; round < 7; ++round) {
        for (const QString &line : numbered(round * 60, round * 60 + 60))
            batch.add(line);
        const DeviceTextBatch::Batch taken = batch.take();
        EXPECT_EQ(taken.skipped, 0);
        shown += taken.lines;
    }
    EXPECT_EQ(shown, numbered(0, 420));
}

TEST(LineQuotaTest, AFloodGivesABoundedNumberOfLinesAndACount)
{
    LineQuota quota{3};
    int lines = 0;
    for (int i = 0; i < 10000; ++i)
        lines += quota.take() ? 1 : 0;
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(quota.endPeriod(), 9997);
    // A quiet period tells nothing; the next one has its lines again.
    EXPECT_EQ(quota.endPeriod(), 0);
    EXPECT_TRUE(quota.take());
    EXPECT_TRUE(quota.take());
    EXPECT_TRUE(quota.take());
    EXPECT_FALSE(quota.take());
    EXPECT_EQ(quota.endPeriod(), 1);
}
