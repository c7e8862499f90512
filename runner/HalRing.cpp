// The ring buffer of the hardware layer. Indices advance modulo the
// capacity, so every capacity from 1 to 127 behaves alike (it holds at most
// capacity - 1 bytes).

#include "Hal.h"
#include "HalInternal.h"

namespace {

struct Ring {
    uint8_t store[HAL_RING_STORE];
    uint32_t capacity; // 0: not allocated
    uint32_t writeIndex;
    uint32_t readIndex;
};

Ring g_ring{};

} // namespace

bool ring_init(uint32_t capacity)
{
    if (g_ring.capacity != 0 || capacity < 1 || capacity >= HAL_RING_STORE)
        return false;
    g_ring.capacity = capacity;
    g_ring.writeIndex = g_ring.readIndex = 0;
    return true;
}

uint32_t ring_push(uint8_t byte)
{
    if (g_ring.capacity == 0)
        return 0;
    const uint32_t next = (g_ring.writeIndex + 1) % g_ring.capacity;
    if (next == g_ring.readIndex)
        return 0; // full
    g_ring.store[g_ring.writeIndex] = byte;
    g_ring.writeIndex = next;
    return 1;
}

int ring_pop()
{
    if (g_ring.capacity == 0 || g_ring.readIndex == g_ring.writeIndex)
        return -1;
    const uint8_t byte = g_ring.store[g_ring.readIndex];
    g_ring.readIndex = (g_ring.readIndex + 1) % g_ring.capacity;
    return byte;
}

uint32_t ring_capacity()
{
    return g_ring.capacity;
}

uint32_t ring_count()
{
    if (g_ring.capacity == 0)
        return 0;
    return (g_ring.writeIndex + g_ring.capacity - g_ring.readIndex) % g_ring.capacity;
}

void hal_ring_reset()
{
    g_ring = Ring{};
}
