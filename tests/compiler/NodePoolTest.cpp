#include "ZorvNodePool.h"
#include "ZorvIdentifier.h"
#include "ZorvInteger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Block {
    unsigned char *bytes;
    size_t size;
    unsigned char mark;
};

void fill(Block &block)
{
    std::memset(block.bytes, block.mark, block.size);
}

bool intact(const Block &block)
{
    return std::all_of(block.bytes, block.bytes + block.size, [&](unsigned char b) { return b == block.mark; });
}

} // namespace

// Blocks of every size class (and beyond it, from the heap) keep their bytes
// while others of their size are freed and taken again, and no two live
// blocks share a byte.
TEST(NodePoolTest, LiveBlocksNeverOverlapAcrossReuse)
{
    const size_t sizes[] = {1, 8, 9, 24, 40, 64, 120, 255, 256, 257, 1000};
    std::vector<Block> live;
    unsigned char mark = 0;
    for (int round = 0; round < 3; ++round) {
        for (size_t size : sizes) {
            for (int i = 0; i < 600; ++i) {
                Block block{static_cast<unsigned char *>(ZorvNodePool::allocate(size)), size, ++mark};
                ASSERT_NE(block.bytes, nullptr);
                fill(block);
                live.push_back(block);
            }
        }
        // Free every other block, so that the next round takes them again.
        std::vector<Block> kept;
        for (size_t i = 0; i < live.size(); ++i) {
            if (i % 2)
                ZorvNodePool::release(live[i].bytes, live[i].size);
            else
                kept.push_back(live[i]);
        }
        live.swap(kept);
    }
    for (const Block &block : live)
        EXPECT_TRUE(intact(block)) << "a block of " << block.size << " bytes was overwritten";
    std::vector<Block> byAddress = live;
    std::sort(byAddress.begin(), byAddress.end(), [](const Block &a, const Block &b) { return a.bytes < b.bytes; });
    for (size_t i = 1; i < byAddress.size(); ++i)
        EXPECT_LE(byAddress[i - 1].bytes + byAddress[i - 1].size, byAddress[i].bytes);
    for (const Block &block : live)
        ZorvNodePool::release(block.bytes, block.size);
}

// Once every node is gone the pool starts afresh, and nodes built then work.
TEST(NodePoolTest, NodesOutliveAnEmptiedPool)
{
    for (int round = 0; round < 2; ++round) {
        std::vector<ZorvNode *> nodes;
        for (uint32_t i = 0; i < 2000; ++i) {
            if (i % 3)
                nodes.push_back(new ZorvInteger(i));
            else
                nodes.push_back(new ZorvIdentifier("name" + std::to_string(i)));
        }
        for (uint32_t i = 0; i < nodes.size(); ++i) {
            if (i % 3)
                EXPECT_EQ(static_cast<ZorvInteger *>(nodes[i])->value, i);
            else
                EXPECT_EQ(static_cast<ZorvIdentifier *>(nodes[i])->name, "name" + std::to_string(i));
        }
        for (ZorvNode *node : nodes)
            ZorvNode::release(node);
    }
}
