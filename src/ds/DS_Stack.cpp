/*
 * Implements the stack container over a slot array, together with its text form and its process id
 * table. Push, Pop and Top work on the count. Clear, Copy and Slot work on the whole capacity,
 * spare slots past the count included. ReadText builds a fresh slot array and swaps it in only
 * after the whole text has been read.
 */
#include "ds/DS_Stack.h"

#include "core/Object_Base.h"
#include "ds/DS_SlotArray.h"
#include "ds/DS_SlotText.h"
#include "ds/Stream_Byte.h"

CDS_Stack::~CDS_Stack() {
    Clear();
}

void CDS_Stack::Push(const RValue& value) {
    if (m_count >= m_capacity) {
        // Growth is to the count plus 16, so a full block of 16 slots becomes 32.
        DS_ResizeSlots(m_pItems, m_capacity, m_count + 16);
        if (m_pItems == nullptr) return;
        m_capacity = m_count + 16;
    }
    RValue_Assign(m_pItems[m_count], value);
    ++m_count;
}

RValue* CDS_Stack::Pop() {
    if (m_count == 0) return nullptr;
    --m_count;
    return &m_pItems[m_count];
}

RValue* CDS_Stack::Top() {
    return m_count == 0 ? nullptr : &m_pItems[m_count - 1];
}

void CDS_Stack::Clear() {
    // Freeing by capacity also releases popped values that spare slots still hold.
    DS_FreeSlots(m_pItems, m_capacity);
    m_count = 0;
    m_capacity = 0;
}

void CDS_Stack::Copy(const CDS_Stack* source) {
    if (source == this) return;
    if (source == nullptr) {
        Clear();
        return;
    }
    // Sizing by the source's capacity copies its spare slots too. DS_CopySlots releases
    // destination slots from there up to the old capacity.
    DS_CopySlots(m_pItems, m_capacity, source->m_pItems, source->m_capacity);
    m_capacity = source->m_capacity;
    m_count = source->m_count;
}

void CDS_Stack::Mark(uint8_t* marks, int32_t length) const {
    // Only live entries are marked; popped values left in spare slots are not.
    for (int32_t i = 0; i < m_count; ++i) RValue_MarkReachable(m_pItems[i], marks, length);
}

const RValue* CDS_Stack::Slot(int32_t index) const {
    return index >= 0 && index < m_capacity ? &m_pItems[index] : nullptr;
}

char* CDS_Stack::WriteText() const {
    CStream stream(0);
    stream.WriteInt32(DS_TAG_STACK + 2);
    stream.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i) DS_WriteValue(&stream, m_pItems[i]);
    return stream.ToHex();
}

bool CDS_Stack::ReadText(const char* text, bool legacy) {
    CStream stream(0);
    DsValueEncoding encoding;
    if (!DS_OpenText(stream, text, DS_TAG_STACK, legacy, encoding)) return false;
    const int32_t count = stream.ReadInt32();
    // Each entry is one value record.
    if (!DS_TextCanHold(stream, count, 1)) return false;

    // Read into a new slot array first, so a refused text leaves the stack as it was.
    RValue* items = nullptr;
    // A count of 0 leaves items null, which the next check accepts.
    DS_ResizeSlots(items, 0, count);
    if (count > 0 && items == nullptr) return false;
    for (int32_t i = 0; i < count; ++i) DS_ReadValue(items[i], &stream, encoding);
    // The old contents are cleared only once every record has been read.
    Clear();
    m_pItems = items;
    m_count = count;
    m_capacity = count;
    return true;
}

DsTable<CDS_Stack>& DS_StackTable() {
    return DS_ProcessTable<CDS_Stack>();
}

int32_t DS_StackCreate() {
    return DS_StackTable().Add(new CDS_Stack());
}
