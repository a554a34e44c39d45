// CDS_List: the list container behind the ds_list built-ins. A growable array of values
// addressed by position, with search, sort and shuffle. A number in the list that carries
// the ds_map or ds_list mark names a nested container, which clearing or destroying the list
// destroys.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"
#include "ds/DS_Core.h"

#include <cstdint>

class CDS_List {
public:
    CDS_List() = default;
    // Clears the list (destroying marked nested containers) and frees the slots.
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    int Size() const { return count_; }
    bool Empty() const { return count_ == 0; }
    int Capacity() const { return capacity_; }
    // The value at a position inside 0 .. size - 1, or null.
    RValue* GetItem(int position);

    void Add(const RValue& value);
    // Before the value at `position`; position == size appends; other positions do nothing.
    void Insert(int position, const RValue& value);
    // Stores at `position`, extending the list when it is at or past the size; `old` (may be
    // null) receives a copy of what the slot held. Negative positions, and positions at or past
    // DS_LIST_MAX_SIZE, do nothing.
    void Set(int position, const RValue& value, RValue* old);
    void Replace(int position, const RValue& value);
    void Delete(int position);
    int FindIndex(const RValue& value) const;
    void Sort(bool ascending);
    void Shuffle();
    // Destroys the containers the values name marked, releases every value, size 0.
    void Clear();
    // Becomes a copy of `source` (null clears); copying a list onto itself changes nothing.
    void Copy(const CDS_List* source);
    void Mark(uint8_t* marks, int32_t length) const;

    // A new memory-manager text (the caller frees it).
    void WriteText(char** text) const;
    // False, with the list unchanged, for a tag other than 301 and 302 (or a null text).
    bool ReadText(const char* text, bool legacy);

    bool IsClearing() const { return clearing_; }

private:
    void GrowTo(int capacity);

    int32_t count_ = 0;
    int32_t capacity_ = 0;
    RValue* items_ = nullptr;
    bool clearing_ = false;
};

// The largest size a list may be stretched to by a store at a position: a script's position
// beyond it changes nothing, instead of asking for gigabytes of slots.
constexpr int32_t DS_LIST_MAX_SIZE = 1 << 24;

DsTable<CDS_List>& DS_ListTable();
// Reserves a list id (the caller stores the list).
int32_t DS_AllocListIndex();

// The ds_list built-ins: the implementation list the list names are bound from.
BuiltinImplList DsList_Builtins();

// Host operations on lists by id (main thread).
int32_t DS_ListCreate();
void DS_ListClear(int32_t id);
void DS_ListAddInt64(int32_t id, int64_t value);
void DS_ListAddMap(int32_t id, int32_t mapId);
