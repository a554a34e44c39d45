// The stack container behind the ds_stack built-ins: values in one slot array, the bottom in
// slot 0. Pop hands back the slot of the former top and leaves the value in it; the caller
// copies it out. The slot keeps that value until a later push, a copy or a clear replaces it.
#pragma once

#include "core/Value_RValue.h"
#include "ds/DS_Core.h"

#include <cstdint>

struct BuiltinImplList;

class CDS_Stack {
public:
    CDS_Stack() = default;
    ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Stores a copy on top; a full slot array grows to 16 slots more than the count.
    void Push(const RValue& value);
    // The former top's slot (its value stays there), or null when empty.
    RValue* Pop();
    // The top slot, or null when empty.
    RValue* Top();
    // Releases every slot (spare slots included) and frees the slot array.
    void Clear();
    // Becomes a copy of `source`, spare slots included; null clears.
    void Copy(const CDS_Stack* source);
    // Marks what the entries reach for the garbage pass.
    void Mark(uint8_t* marks, int32_t length) const;

    // The text form (tag 102): a new memory-manager text the caller frees.
    char* WriteText() const;
    // Replaces the contents from a text of tag 101 or 102. A null text, another tag, or counts
    // the text cannot hold give false and leave the stack as it was.
    bool ReadText(const char* text, bool legacy);

    int32_t Capacity() const { return m_capacity; }
    // Slot i (0 .. capacity - 1), entries and spare slots alike; null outside.
    const RValue* Slot(int32_t index) const;

private:
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_pItems = nullptr;
};

// The stack id table.
DsTable<CDS_Stack>& DS_StackTable();
// A new empty stack in the lowest free id of the table; its id.
int32_t DS_StackCreate();

// The ds_stack_ built-ins: the implementation list the stack names are bound from.
BuiltinImplList DsStack_Builtins();
