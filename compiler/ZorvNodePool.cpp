#include "ZorvNodePool.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZORV_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define ZORV_NODE_POOL 0
#endif
#endif
#ifndef ZORV_NODE_POOL
#define ZORV_NODE_POOL 1
#endif

namespace {

// Every block is aligned as the heap would align it.
constexpr std::size_t Granule = alignof(std::max_align_t);
constexpr std::size_t LargestPooled = 256;
constexpr std::size_t BlockSize = 16 * 1024;
constexpr std::size_t Classes = LargestPooled / Granule;

struct FreeNode {
    FreeNode *next;
};

// A build runs on one thread at a time, so the lock is nearly always free:
// a flag costs far less to take than a mutex.
class SpinLock
{
public:
    void lock()
    {
        while (m_flag.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() { m_flag.clear(std::memory_order_release); }

private:
    std::atomic_flag m_flag = ATOMIC_FLAG_INIT;
};

struct Pool {
    SpinLock lock;
    FreeNode *freeLists[Classes] = {};
    std::vector<char *> blocks;
    char *next = nullptr;   // unused rest of the newest block
    char *end = nullptr;
    std::size_t live = 0;   // pooled nodes handed out and not yet released

    void dropBlocks()
    {
        for (char *block : blocks)
            ::operator delete(block);
        blocks.clear();
        next = end = nullptr;
        for (FreeNode *&list : freeLists)
            list = nullptr;
    }
};

Pool &pool()
{
    // Never destroyed: a node released while the process exits still finds
    // its pool.
    static Pool *const instance = new Pool;
    return *instance;
}

std::size_t classOf(std::size_t size)
{
    return (size + Granule - 1) / Granule - 1;
}

} // namespace

void *ZorvNodePool::allocate(std::size_t size)
{
    if (!ZORV_NODE_POOL || size == 0 || size > LargestPooled)
        return ::operator new(size);
    const std::size_t index = classOf(size);
    Pool &p = pool();
    std::lock_guard<SpinLock> guard(p.lock);
    if (FreeNode *reused = p.freeLists[index]) {
        p.freeLists[index] = reused->next;
        ++p.live;
        return reused;
    }
    const std::size_t rounded = (index + 1) * Granule;
    if (std::size_t(p.end - p.next) < rounded) {
        // The rest of the old block stays unused until the pool empties.
        // (Room for the block's entry first, so a failed allocation leaks
        // nothing; the list grows by doubling, not one entry at a time.)
        if (p.blocks.size() == p.blocks.capacity())
            p.blocks.reserve(std::max<std::size_t>(64, 2 * p.blocks.capacity()));
        char *block = static_cast<char *>(::operator new(BlockSize));
        p.blocks.push_back(block);
        p.next = block;
        p.end = block + BlockSize;
    }
    void *node = p.next;
    p.next += rounded;
    ++p.live;
    return node;
}

void ZorvNodePool::release(void *node, std::size_t size)
{
    if (!node)
        return;
    if (!ZORV_NODE_POOL || size == 0 || size > LargestPooled) {
        ::operator delete(node);
        return;
    }
    Pool &p = pool();
    std::lock_guard<SpinLock> guard(p.lock);
    auto *freed = static_cast<FreeNode *>(node);
    const std::size_t index = classOf(size);
    freed->next = p.freeLists[index];
    p.freeLists[index] = freed;
    if (--p.live == 0)
        p.dropBlocks();
}
