/*
 * Keeps a priority queue as two parallel RValue slot arrays indexed alike, so entry i is
 * m_pValues[i] with priority m_pPriorities[i], and every change must touch both arrays at the same
 * index. Lookups by value go through FindValue and lookups by priority through FindExtreme, and
 * the find and delete operations are thin wrappers over them. A removal fills its hole with the
 * last entry, so after a delete the stored order is no longer insertion order.
 */
#include "ds/DS_Priority.h"

#include "core/Object_Base.h"
#include "core/Value_Convert.h"
#include "ds/DS_SlotArray.h"
#include "ds/DS_SlotText.h"
#include "ds/Stream_Byte.h"

CDS_Priority::~CDS_Priority() {
    Clear();
}

void CDS_Priority::Add(const RValue& value, const RValue& priority) {
    // Either array being full grows both to the same size, which keeps the two capacities equal;
    // for example, count 16 with capacity 16 grows both to 32. If a resize leaves a null array,
    // the pair is dropped and the count stays as it was.
    if (m_count >= m_valueCapacity || m_count >= m_priorityCapacity) {
        const int32_t grown = m_count + 16;
        DS_ResizeSlots(m_pValues, m_valueCapacity, grown);
        DS_ResizeSlots(m_pPriorities, m_priorityCapacity, grown);
        if (m_pValues == nullptr || m_pPriorities == nullptr) return;
        m_valueCapacity = grown;
        m_priorityCapacity = grown;
    }
    RValue_Assign(m_pValues[m_count], value);
    RValue_Assign(m_pPriorities[m_count], priority);
    ++m_count;
}

int32_t CDS_Priority::FindValue(const RValue& value) const {
    const double precision = DS_Precision();
    // Returns the lowest index whose value compares equal within the tolerance, so duplicates
    // resolve to the entry stored first.
    for (int32_t i = 0; i < m_count; ++i)
        if (RValue_Compare(m_pValues[i], value, precision) == 0) return i;
    return -1;
}

int32_t CDS_Priority::FindExtreme(int sign) const {
    if (m_count == 0) return -1;
    const double precision = DS_Precision();
    int32_t best = 0;
    // Only a strictly better comparison replaces best, so ties keep the earlier index; with sign
    // -1 and priorities 3, 1, 1 the result is index 1.
    for (int32_t i = 1; i < m_count; ++i)
        if (RValue_Compare(m_pPriorities[i], m_pPriorities[best], precision) * sign > 0) best = i;
    return best;
}

void CDS_Priority::ChangePriority(const RValue& value, const RValue& priority) {
    const int32_t index = FindValue(value);
    if (index >= 0) RValue_Assign(m_pPriorities[index], priority);
}

RValue* CDS_Priority::FindPriority(const RValue& value) {
    const int32_t index = FindValue(value);
    // The pointer aims into the priority array itself, so writing through it changes the stored
    // priority.
    return index >= 0 ? &m_pPriorities[index] : nullptr;
}

RValue* CDS_Priority::FindMin() {
    const int32_t index = FindExtreme(-1);
    return index >= 0 ? &m_pValues[index] : nullptr;
}

RValue* CDS_Priority::FindMax() {
    const int32_t index = FindExtreme(1);
    return index >= 0 ? &m_pValues[index] : nullptr;
}

void CDS_Priority::DeleteValue(const RValue& value) {
    const int32_t index = FindValue(value);
    if (index < 0) return;
    const int32_t last = m_count - 1;
    // Removing the last entry resets its slots; otherwise the last pair is copied over the found
    // one, and the old last slots keep their values as spares that Mark still visits.
    if (index == last) {
        DS_ResetSlots(m_pValues, last, m_count);
        DS_ResetSlots(m_pPriorities, last, m_count);
    } else {
        DS_AssignSlot(m_pValues[index], m_pValues[last]);
        DS_AssignSlot(m_pPriorities[index], m_pPriorities[last]);
    }
    --m_count;
}

void CDS_Priority::DeleteExtreme(RValue& out, int sign) {
    // `out` is released and set before the search, so an empty queue still yields the number 0.
    RValue_Free(out);
    out = make_real(0);
    const int32_t best = FindExtreme(sign);
    if (best < 0) return;
    // The value goes to `out` as a copy; the last entry then moves into the hole as it is, and
    // the last slots are left holding the number 0.
    RValue_Assign(out, m_pValues[best]);
    const int32_t last = m_count - 1;
    if (best == last) {
        DS_ResetSlots(m_pValues, last, m_count);
        DS_ResetSlots(m_pPriorities, last, m_count);
    } else {
        // Unlike DeleteValue, the last pair is moved rather than copied into the hole.
        DS_MoveSlot(m_pValues[best], m_pValues[last]);
        DS_MoveSlot(m_pPriorities[best], m_pPriorities[last]);
    }
    --m_count;
}

void CDS_Priority::DeleteMin(RValue& out) {
    DeleteExtreme(out, -1);
}

void CDS_Priority::DeleteMax(RValue& out) {
    DeleteExtreme(out, 1);
}

void CDS_Priority::Clear() {
    DS_FreeSlots(m_pValues, m_valueCapacity);
    DS_FreeSlots(m_pPriorities, m_priorityCapacity);
    m_count = 0;
    m_valueCapacity = 0;
    m_priorityCapacity = 0;
}

void CDS_Priority::Copy(const CDS_Priority* source) {
    if (source == this) return;
    if (source == nullptr) {
        Clear();
        return;
    }
    // Capacities come across with the slots, so spare slots beyond the count are copied too and
    // both queues end up with the same layout.
    DS_CopySlots(m_pValues, m_valueCapacity, source->m_pValues, source->m_valueCapacity);
    m_valueCapacity = source->m_valueCapacity;
    DS_CopySlots(m_pPriorities, m_priorityCapacity, source->m_pPriorities, source->m_priorityCapacity);
    m_priorityCapacity = source->m_priorityCapacity;
    m_count = source->m_count;
}

void CDS_Priority::Mark(uint8_t* marks, int32_t length) const {
    // Both loops run to capacity, not to the count, so values left in spare slots by removals stay
    // reachable.
    for (int32_t i = 0; i < m_valueCapacity; ++i) RValue_MarkReachable(m_pValues[i], marks, length);
    for (int32_t i = 0; i < m_priorityCapacity; ++i) RValue_MarkReachable(m_pPriorities[i], marks, length);
}

const RValue* CDS_Priority::ValueSlot(int32_t index) const {
    // The bound is the capacity, so an index past the count but inside the array yields a spare
    // slot rather than null.
    return index >= 0 && index < m_valueCapacity ? &m_pValues[index] : nullptr;
}

const RValue* CDS_Priority::PrioritySlot(int32_t index) const {
    return index >= 0 && index < m_priorityCapacity ? &m_pPriorities[index] : nullptr;
}

char* CDS_Priority::WriteText() const {
    CStream stream(0);
    // All priorities are written before all values, which is the order ReadText reads them back
    // in.
    stream.WriteInt32(DS_TAG_PRIORITY + 2);
    stream.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i) DS_WriteValue(&stream, m_pPriorities[i]);
    for (int32_t i = 0; i < m_count; ++i) DS_WriteValue(&stream, m_pValues[i]);
    return stream.ToHex();
}

bool CDS_Priority::ReadText(const char* text, bool legacy) {
    CStream stream(0);
    DsValueEncoding encoding;
    if (!DS_OpenText(stream, text, DS_TAG_PRIORITY, legacy, encoding)) return false;
    const int32_t count = stream.ReadInt32();
    if (!DS_TextCanHold(stream, count, 2)) return false;

    // Checked before anything changes, so a refused text leaves the queue as it was.
    Clear();
    DS_ResizeSlots(m_pPriorities, 0, count);
    DS_ResizeSlots(m_pValues, 0, count);
    // A zero count allocates nothing and is accepted as an empty queue; a failed allocation for a
    // positive count clears again and returns false.
    if (count > 0 && (m_pPriorities == nullptr || m_pValues == nullptr)) {
        Clear();
        return false;
    }
    m_priorityCapacity = count;
    m_valueCapacity = count;
    for (int32_t i = 0; i < count; ++i) DS_ReadValue(m_pPriorities[i], &stream, encoding);
    for (int32_t i = 0; i < count; ++i) DS_ReadValue(m_pValues[i], &stream, encoding);
    // The count is set only after every slot has been read.
    m_count = count;
    return true;
}

DsTable<CDS_Priority>& DS_PriorityTable() {
    return DS_ProcessTable<CDS_Priority>();
}
