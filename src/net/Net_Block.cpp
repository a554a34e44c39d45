#include "net/Net_Block.h"

#include "core/Memory_Manager.h"

#include <cstring>

namespace {

int64_t g_pendingBytes = 0;
int64_t g_pendingBudget = 0; // 0: NET_PENDING_BUDGET
// Idle blocks that hold a charge, oldest first: the ones taken back when the budget is spent.
NetBlock* g_idleFirst = nullptr;
NetBlock* g_idleLast = nullptr;

int64_t Charge(int32_t capacity, int32_t base) {
    return capacity > base ? static_cast<int64_t>(capacity) - base : 0;
}

} // namespace

int64_t Net_PendingBytes() {
    return g_pendingBytes;
}

int64_t Net_PendingBudget() {
    return g_pendingBudget > 0 ? g_pendingBudget : NET_PENDING_BUDGET;
}

void Net_SetPendingBudget(int64_t bytes) {
    g_pendingBudget = bytes > 0 ? bytes : 0;
}

NetBlock::~NetBlock() {
    Release();
}

void NetBlock::Relist() {
    const bool wanted = m_idle && Charge(m_capacity, m_base) > 0;
    if (wanted == m_listed) return;
    if (wanted) {
        m_previous = g_idleLast;
        m_next = nullptr;
        (g_idleLast != nullptr ? g_idleLast->m_next : g_idleFirst) = this;
        g_idleLast = this;
    } else {
        (m_previous != nullptr ? m_previous->m_next : g_idleFirst) = m_next;
        (m_next != nullptr ? m_next->m_previous : g_idleLast) = m_previous;
        m_previous = m_next = nullptr;
    }
    m_listed = wanted;
}

void NetBlock::SetIdle(bool idle) {
    m_idle = idle;
    Relist();
}

void NetBlock::Release() {
    g_pendingBytes -= Charge(m_capacity, m_base);
    MEM_FREE(m_data);
    m_data = nullptr;
    m_capacity = 0;
    Relist();
}

bool NetBlock::Replace(int32_t size, int32_t keep) {
    // Not cleared: only bytes that arrived are ever read, and untouched pages cost no memory.
    auto* fresh = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(size)));
    if (fresh == nullptr) return false;
    if (keep > 0) std::memcpy(fresh, m_data, static_cast<size_t>(keep));
    g_pendingBytes += Charge(size, m_base) - Charge(m_capacity, m_base);
    MEM_FREE(m_data);
    m_data = fresh;
    m_capacity = size;
    Relist();
    return true;
}

bool NetBlock::Reset(int32_t base) {
    Release();
    m_base = base > 0 ? base : 0;
    return m_base == 0 || Replace(m_base, 0);
}

NetGrow NetBlock::GrowTo(int32_t size) {
    SetIdle(false);
    if (size <= m_capacity) return NetGrow::Grown;
    const int64_t growth = Charge(size, m_base) - Charge(m_capacity, m_base);
    // Idle blocks give back what they hold, oldest first, until the growth fits.
    for (NetBlock* idle = g_idleFirst; idle != nullptr && g_pendingBytes + growth > Net_PendingBudget();) {
        NetBlock* next = idle->m_next;
        idle->Shrink();
        idle = next;
    }
    if (g_pendingBytes + growth > Net_PendingBudget()) return NetGrow::OverBudget;
    return Replace(size, m_capacity) ? NetGrow::Grown : NetGrow::NoMemory;
}

void NetBlock::Shrink() {
    if (m_capacity <= m_base) return;
    // When even the base block cannot be had the big one stays (and stays charged).
    Replace(m_base, 0);
}
