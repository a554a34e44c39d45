/*
 * Holds the list container: a growable array of runtime values, reached by number through a
 * process-wide table of lists. The slots from 0 to count_ - 1 are the list's elements, and those
 * from there to capacity_ are spare but still valid values, which lets later writes assign over
 * them. Elements shift and swap as raw bytes, so each such step must leave every value with
 * exactly one owning slot. The host operations at the end look a list up by id and report a
 * missing one instead of touching it.
 */
#include "ds/DS_List.h"

#include "core/Memory_Manager.h"
#include "core/Object_Base.h"
#include "core/Support_Random.h"
#include "core/Value_Convert.h"
#include "ds/DS_Map.h"
#include "ds/Stream_Byte.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr int32_t kTagListPrevious = 301;
constexpr int32_t kTagListCurrent = 302;

// Exchanges raw bytes, so ownership moves with them and no value is copied or released on the way.
void SwapSlots(RValue& a, RValue& b) {
    RValue held;
    std::memcpy(&held, &a, sizeof held);
    std::memcpy(&a, &b, sizeof held);
    std::memcpy(&b, &held, sizeof held);
}

} // namespace

DsTable<CDS_List>& DS_ListTable() {
    return DS_ProcessTable<CDS_List>();
}

int32_t DS_AllocListIndex() {
    return DS_ListTable().AllocIndex();
}

CDS_List::~CDS_List() {
    Clear();
    // Spare slots may still hold values (a copy brings the source's spare slots along).
    for (int32_t i = 0; i < capacity_; ++i) RValue_Free(items_[i]);
    MEM_FREE(items_);
}

// The pointer is good only until the array grows or elements move, since GrowTo may reallocate the
// storage.
RValue* CDS_List::GetItem(int position) {
    if (position < 0 || position >= count_) return nullptr;
    return &items_[position];
}

// New slots come zero-filled from the memory manager: the number 0.
void CDS_List::GrowTo(int capacity) {
    if (capacity <= capacity_) return;
    items_ = static_cast<RValue*>(
        MemoryManager::ReAlloc(items_, sizeof(RValue) * static_cast<size_t>(capacity), __FILE__, __LINE__, true));
    capacity_ = capacity;
}

void CDS_List::Add(const RValue& value) {
    if (count_ >= capacity_) {
        // Growth is an eighth of the capacity but at least 16 slots: an empty list gets 16, and a
        // full one of 200 grows to 225.
        const int32_t step = std::max(capacity_ / 8, 16);
        GrowTo(count_ + step);
    }
    RValue_Assign(items_[count_], value);
    ++count_;
}

void CDS_List::Insert(int position, const RValue& value) {
    if (position < 0 || position > count_) return;
    if (count_ >= capacity_) GrowTo(count_ + 16);
    // The spare slot at count is released before the raw move overwrites it.
    RValue_Free(items_[count_]);
    std::memmove(&items_[position + 1], &items_[position], sizeof(RValue) * static_cast<size_t>(count_ - position));
    // After the move this slot still has the bytes of the value now at position + 1. Zeroing it
    // keeps the assignment from treating that value as its own.
    std::memset(&items_[position], 0, sizeof(RValue));
    RValue_Assign(items_[position], value);
    ++count_;
}

void CDS_List::Set(int position, const RValue& value, RValue* old) {
    if (position < 0 || position >= DS_LIST_MAX_SIZE) return;
    // Writing past the end extends the list: position 5 in a list of 2 makes the count 6, and
    // slots 2 to 4 become elements with whatever the spare slots held.
    if (position >= count_) count_ = position + 1;
    if (count_ >= capacity_) GrowTo(count_ + 16);
    if (old != nullptr) RValue_Assign(*old, items_[position]);
    RValue_Assign(items_[position], value);
}

// Unlike Set, this never lengthens the list; a position outside it is ignored.
void CDS_List::Replace(int position, const RValue& value) {
    if (position < 0 || position >= count_) return;
    RValue_Assign(items_[position], value);
}

void CDS_List::Delete(int position) {
    if (position < 0 || position >= count_) return;
    RValue_Free(items_[position]);
    std::memmove(&items_[position], &items_[position + 1], sizeof(RValue) * static_cast<size_t>(count_ - position - 1));
    // The last slot still has the bytes of a value that moved down or was freed, so it is reset to
    // the number 0 before it becomes spare.
    items_[count_ - 1] = make_real(0.0);
    --count_;
}

int CDS_List::FindIndex(const RValue& value) const {
    for (int32_t i = 0; i < count_; ++i)
        if (RValue_Compare(items_[i], value, DS_Precision()) == 0) return i;
    return -1;
}

// Insertion sort: an ascending sort keeps equal values in their order, a descending one moves
// a value left past every value less than or equal to it.
void CDS_List::Sort(bool ascending) {
    const int wanted = ascending ? 1 : 0;
    for (int32_t i = 1; i < count_; ++i) {
        for (int32_t j = i; j > 0; --j) {
            const int greater = RValue_Compare(items_[j - 1], items_[j], DS_Precision()) > 0 ? 1 : 0;
            if (greater != wanted) break;
            SwapSlots(items_[j - 1], items_[j]);
        }
    }
}

void CDS_List::Shuffle() {
    // Eight random swaps per element, so 10 elements take 80; an empty list draws no random
    // numbers.
    const int64_t swaps = static_cast<int64_t>(count_) * 8;
    for (int64_t n = 0; n < swaps; ++n) {
        const uint32_t a = Random_Int(count_);
        const uint32_t b = Random_Int(count_);
        SwapSlots(items_[a], items_[b]);
    }
}

void CDS_List::Clear() {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    // Destroying a nested container can lead back to this list. The recursive mutex lets the same
    // thread in again, and this flag ends the repeat.
    if (clearing_) return;
    clearing_ = true;
    for (int32_t i = 0; i < count_; ++i) {
        DS_DestroyNamedContainer(items_[i]);
        items_[i].kind &= 0xFFFFu;
        RValue_Free(items_[i]);
    }
    count_ = 0;
    clearing_ = false;
}

void CDS_List::Copy(const CDS_List* source) {
    if (source == this) return;
    if (source == nullptr) {
        Clear();
        return;
    }
    // Spare slots are copied too, so room is made for the source's whole capacity, not just its
    // count.
    GrowTo(source->capacity_);
    count_ = source->count_;
    for (int32_t i = 0; i < source->capacity_; ++i) RValue_Assign(items_[i], source->items_[i]);
}

void CDS_List::Mark(uint8_t* marks, int32_t length) const {
    for (int32_t i = 0; i < count_; ++i) RValue_MarkReachable(items_[i], marks, length);
}

void CDS_List::WriteText(char** text) const {
    CStream stream(0);
    stream.WriteInt32(kTagListCurrent);
    stream.WriteInt32(count_);
    for (int32_t i = 0; i < count_; ++i) DS_WriteValue(&stream, items_[i]);
    *text = stream.ToHex();
}

bool CDS_List::ReadText(const char* text, bool legacy) {
    if (text == nullptr) return false;
    CStream stream(0);
    stream.FromHex(text);
    const int32_t tag = stream.ReadInt32();
    // The tag is checked before Clear, so a refused text leaves the list's contents as they were.
    if (tag != kTagListPrevious && tag != kTagListCurrent) return false;
    const DsValueEncoding encoding = legacy                    ? DsValueEncoding::Legacy
                                     : tag == kTagListPrevious ? DsValueEncoding::Previous
                                                               : DsValueEncoding::Current;
    Clear();
    // Every value record takes at least its 4-byte kind word: a count the text cannot hold is
    // cut to what it can.
    int32_t count = stream.ReadInt32();
    // For example, 40 bytes left allow at most 10 values, whatever count the text states.
    const int32_t room = (stream.GetSize() - stream.GetPosition()) / 4;
    count = std::clamp(count, 0, std::max(room, 0));
    GrowTo(count);
    for (int32_t i = 0; i < count; ++i) DS_ReadValue(items_[i], &stream, encoding);
    count_ = count;
    return true;
}

// ---- host operations ----------------------------------------------------------------------

int32_t DS_ListCreate() {
    const int32_t id = DS_AllocListIndex();
    DS_ListTable().Set(id, new CDS_List());
    return id;
}

void DS_ListClear(int32_t id) {
    CDS_List* list = DS_ListTable().Get(id);
    if (list == nullptr) {
        DS_ReportMissing();
        return;
    }
    list->Clear();
}

void DS_ListAddInt64(int32_t id, int64_t value) {
    CDS_List* list = DS_ListTable().Get(id);
    if (list == nullptr) {
        DS_ReportMissing();
        return;
    }
    list->Add(make_int64(value));
}

void DS_ListAddMap(int32_t id, int32_t mapId) {
    CDS_List* list = DS_ListTable().Get(id);
    if (list == nullptr) {
        DS_ReportMissing();
        return;
    }
    list->Add(make_real(mapId));
    // The mark goes on the stored element after Add; without it the id would be a plain number
    // that JSON encoding does not follow.
    list->GetItem(list->Size() - 1)->kind |= KIND_MARK_DS_MAP;
}
