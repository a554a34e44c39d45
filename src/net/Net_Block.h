// A socket's receive block, and the one budget that bounds what all sockets' blocks hold above
// their first sizes.
//
// A block is made at its base size and grows only while bytes of a packet arrive, never to a size
// a peer merely announces: to hold what has arrived and at least double, up to the packet's size,
// so that a big packet costs O(n) copying. Whatever a block holds above its base size is charged
// to the budget. Once its packet is delivered the block is idle: it keeps its size for the next
// packet (a peer sending big packets one after another costs no growth each time), but a block
// that must grow and finds the budget spent first takes idle blocks back to their base sizes.
// The charged total never passes the budget, so a peer can make the program hold at most its base
// block plus a share of the budget, however many connections it opens and whatever sizes it
// announces; a socket whose growth would pass the budget even so is dropped by its caller
// (Net_Socket.cpp). The blocks come from the memory manager and every allocation is checked.
//
// Main thread only (the debugger's service thread reads sockets only while the main thread
// waits in a dialog).
#pragma once

#include <cstdint>

// The bytes that all receive blocks together may hold above their base sizes: the largest frame
// a peer may send (NET_MAX_FRAME) still fits when it is the only packet arriving.
constexpr int64_t NET_PENDING_BUDGET = 64 * 1024 * 1024;

enum class NetGrow {
    Grown,
    OverBudget, // the growth would take the charged total past the budget (nothing changed)
    NoMemory,   // the memory manager had no block of that size (nothing changed)
};

class NetBlock {
public:
    NetBlock() = default;
    ~NetBlock();
    NetBlock(const NetBlock&) = delete;
    NetBlock& operator=(const NetBlock&) = delete;

    // Makes the block `base` bytes long (its base size from now on), dropping what it held.
    // False, and an empty block, when the memory cannot be had.
    bool Reset(int32_t base);
    // Grows the block to `size` bytes, keeping its contents and charging the growth; idle blocks
    // are taken back first when the budget has no room. A size at or below the capacity changes
    // nothing. The block is in use from then on.
    NetGrow GrowTo(int32_t size);
    // Returns to the base size (what lay beyond it is dropped) and gives the charge back.
    void Shrink();
    // Frees the block and gives the charge back.
    void Release();
    // An idle block's contents are no longer needed (its packet went out): what it holds above
    // its base size may be taken back for another block. A block in use is never touched.
    void SetIdle(bool idle);

    uint8_t* Data() const { return m_data; }
    int32_t Capacity() const { return m_capacity; }
    int32_t Base() const { return m_base; }
    bool Empty() const { return m_capacity == 0; }

private:
    // Puts `size` bytes in place of the block, copying the first `keep`; false when the memory
    // cannot be had.
    bool Replace(int32_t size, int32_t keep);
    // Keeps the block in the list of idle blocks that hold a charge exactly while it is one.
    void Relist();

    uint8_t* m_data = nullptr;
    int32_t m_capacity = 0;
    int32_t m_base = 0;
    bool m_idle = false;
    bool m_listed = false;
    NetBlock* m_previous = nullptr;
    NetBlock* m_next = nullptr;
};

// The bytes all blocks hold above their base sizes now, idle ones included.
int64_t Net_PendingBytes();
// The budget in force: NET_PENDING_BUDGET unless a test set another (0 restores it).
int64_t Net_PendingBudget();
void Net_SetPendingBudget(int64_t bytes);
