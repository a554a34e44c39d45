/*
 * Stores a FIFO queue in one RValue slot block whose live entries are slots m_head through m_tail
 * - 1. Enqueue writes at m_tail and Dequeue advances m_head, moving entries to the front only
 * after the head passes kCompactAfter. Copy, Mark, Slot and the text form all cover the full
 * block, spare slots included.
 */
#include "ds/DS_Queue.h"

#include "core/Memory_Manager.h"
#include "core/Object_Base.h"
#include "ds/DS_SlotArray.h"
#include "ds/DS_SlotText.h"
#include "ds/Stream_Byte.h"

namespace {
// The head must pass this slot before the entries are moved to the front.
constexpr int32_t kCompactAfter = 16;
} // namespace

// Clear resets the slots but keeps the block, so the destructor frees the block separately.
CDS_Queue::~CDS_Queue() {
    Clear();
    MemoryManager::Free(m_pSlots);
}

void CDS_Queue::Enqueue(const RValue& value) {
    // Growth depends only on the tail, so slots left before the head are not reused until
    // compaction; for example, a tail of 16 with 16 slots grows the block to 32.
    if (m_tail >= m_slotCount) {
        DS_ResizeSlots(m_pSlots, m_slotCount, m_tail + 16);
        if (m_pSlots == nullptr) return;
        m_slotCount = m_tail + 16;
    }
    RValue_Assign(m_pSlots[m_tail], value);
    ++m_tail;
}

RValue* CDS_Queue::Dequeue() {
    if (m_head == m_tail) return nullptr;
    RValue* oldest = &m_pSlots[m_head];
    ++m_head;
    // For example, with tail 40, the head moving to 21 passes both tests (21 > 16 and 21 > 20), so
    // the 19 remaining entries move to slots 0..18 and the returned slot 20 is untouched.
    if (m_head > kCompactAfter && m_head > m_tail / 2) {
        // Fewer entries remain than the old head index, so the move never reaches the slot
        // handed back. The old slots of the moved entries keep copies as spare values.
        const int32_t remaining = m_tail - m_head;
        for (int32_t i = 0; i < remaining; ++i) DS_AssignSlot(m_pSlots[i], m_pSlots[m_head + i]);
        m_tail = remaining;
        m_head = 0;
    }
    return oldest;
}

RValue* CDS_Queue::Head() {
    return m_head == m_tail ? nullptr : &m_pSlots[m_head];
}

RValue* CDS_Queue::Tail() {
    // The newest entry sits one slot before the tail, because the tail is the next write position.
    return m_head == m_tail ? nullptr : &m_pSlots[m_tail - 1];
}

void CDS_Queue::Clear() {
    DS_ResetSlots(m_pSlots, 0, m_slotCount);
    m_tail = 0;
    m_head = 0;
    m_slotCount = 0;
}

void CDS_Queue::Copy(const CDS_Queue* source) {
    if (source == this) return;
    if (source == nullptr) {
        Clear();
        return;
    }
    // Head and tail are copied as they are, so the copy keeps the source's layout, including the
    // spare slots before the head.
    DS_CopySlots(m_pSlots, m_slotCount, source->m_pSlots, source->m_slotCount);
    m_slotCount = source->m_slotCount;
    m_tail = source->m_tail;
    m_head = source->m_head;
}

void CDS_Queue::Mark(uint8_t* marks, int32_t length) const {
    for (int32_t i = 0; i < m_slotCount; ++i) RValue_MarkReachable(m_pSlots[i], marks, length);
}

const RValue* CDS_Queue::Slot(int32_t index) const {
    return index >= 0 && index < m_slotCount ? &m_pSlots[index] : nullptr;
}

char* CDS_Queue::WriteText() const {
    CStream stream(0);
    stream.WriteInt32(DS_TAG_QUEUE + 2);
    // Tail, head and slot count come first, then every slot, so a read restores the exact layout,
    // spares included.
    stream.WriteInt32(m_tail);
    stream.WriteInt32(m_head);
    stream.WriteInt32(m_slotCount);
    for (int32_t i = 0; i < m_slotCount; ++i) DS_WriteValue(&stream, m_pSlots[i]);
    return stream.ToHex();
}

bool CDS_Queue::ReadText(const char* text, bool legacy) {
    CStream stream(0);
    DsValueEncoding encoding;
    if (!DS_OpenText(stream, text, DS_TAG_QUEUE, legacy, encoding)) return false;
    const int32_t tail = stream.ReadInt32();
    const int32_t head = stream.ReadInt32();
    const int32_t slotCount = stream.ReadInt32();
    if (!DS_TextCanHold(stream, slotCount, 1)) return false;
    // These index checks come before Clear, so a text whose head and tail are inverted or out of
    // range is refused before any slot changes.
    if (head < 0 || head > tail || tail > slotCount) return false;

    // Checked before anything changes, so a refused text leaves the queue as it was.
    Clear();
    DS_ResizeSlots(m_pSlots, 0, slotCount);
    if (slotCount > 0 && m_pSlots == nullptr) return false;
    for (int32_t i = 0; i < slotCount; ++i) DS_ReadValue(m_pSlots[i], &stream, encoding);
    m_tail = tail;
    m_head = head;
    m_slotCount = slotCount;
    return true;
}

DsTable<CDS_Queue>& DS_QueueTable() {
    return DS_ProcessTable<CDS_Queue>();
}
