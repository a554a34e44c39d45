// The priority queue behind the ds_priority built-ins. It is not a heap: values and priorities
// sit in two parallel slot arrays in stored order (entries are appended; a removal moves the
// last entry into the hole), and every search is a linear scan in that order, so among equal
// priorities or equal values the entry stored first wins. Priorities are ordered and values
// matched by RValue_Compare with the data-structure precision as tolerance.
#pragma once

#include "core/Value_RValue.h"
#include "ds/DS_Core.h"

#include <cstdint>

struct BuiltinImplList;

class CDS_Priority {
public:
    CDS_Priority() = default;
    ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Appends copies of the pair; full arrays grow to 16 slots more than the count.
    void Add(const RValue& value, const RValue& priority);
    // Gives the first entry whose value equals `value` a copy of `priority`; nothing when none.
    void ChangePriority(const RValue& value, const RValue& priority);
    // The priority of the first entry whose value equals `value`, or null.
    RValue* FindPriority(const RValue& value);
    // The value of smallest / largest priority, or null when empty.
    RValue* FindMin();
    RValue* FindMax();
    // Removes the first entry whose value equals `value`; its place takes copies of the last
    // entry, whose slots keep theirs as spare values.
    void DeleteValue(const RValue& value);
    // Releases `out`, sets it to the number 0 and, when the queue has entries, moves the value
    // of smallest / largest priority into it and removes that entry (the last entry fills the
    // hole).
    void DeleteMin(RValue& out);
    void DeleteMax(RValue& out);
    // Releases every slot of both arrays and frees them.
    void Clear();
    // Becomes a copy of `source`, spare slots included; null clears.
    void Copy(const CDS_Priority* source);
    // Marks what both arrays reach for the garbage pass.
    void Mark(uint8_t* marks, int32_t length) const;

    // The text form (tag 502): count, the priorities, then the values, each in stored order. A
    // new memory-manager text the caller frees.
    char* WriteText() const;
    // Replaces the contents from a text of tag 501 or 502. A null text, another tag, or a count
    // the text cannot hold give false and leave the queue as it was.
    bool ReadText(const char* text, bool legacy);

    int32_t ValueCapacity() const { return m_valueCapacity; }
    int32_t PriorityCapacity() const { return m_priorityCapacity; }
    // Entry i's value and priority (0 .. capacity - 1, spare slots included); null outside.
    const RValue* ValueSlot(int32_t index) const;
    const RValue* PrioritySlot(int32_t index) const;

private:
    int32_t FindValue(const RValue& value) const;
    // Index of the smallest (sign -1) or largest (sign 1) priority; -1 when empty.
    int32_t FindExtreme(int sign) const;
    void DeleteExtreme(RValue& out, int sign);

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    RValue* m_pValues = nullptr;
    int32_t m_priorityCapacity = 0;
    RValue* m_pPriorities = nullptr;
};

// The priority queue id table.
DsTable<CDS_Priority>& DS_PriorityTable();

// The ds_priority_ built-ins: the implementation list the priority names are bound from.
BuiltinImplList DsPriority_Builtins();
