// The queue container behind the ds_queue built-ins. It is not a ring: the entries are the
// slots head .. tail - 1, oldest first. Dequeue hands back the head slot (its value stays
// there) and moves the entries to the front only once the head has passed slot 16 and more
// than half the used slots lie before it, so the cost of moving is spread over many dequeues.
// The slot block never shrinks while the queue lives; a cleared queue reuses it.
#pragma once

#include "core/Value_RValue.h"
#include "ds/DS_Core.h"

#include <cstdint>

struct BuiltinImplList;

class CDS_Queue {
public:
    CDS_Queue() = default;
    ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    int32_t Size() const { return m_tail - m_head; }
    bool Empty() const { return m_tail == m_head; }
    // Stores a copy at the tail; when the tail reaches the slot count the slots grow to 16 more
    // than the tail.
    void Enqueue(const RValue& value);
    // Removes the oldest entry and returns its slot (the value stays in it), or null when empty.
    RValue* Dequeue();
    // The oldest entry's slot, or null when empty.
    RValue* Head();
    // The newest entry's slot, or null when empty.
    RValue* Tail();
    // Releases every slot; head, tail and slot count 0. The block is kept for reuse.
    void Clear();
    // Becomes a copy of `source`, spare slots included; null clears.
    void Copy(const CDS_Queue* source);
    // Marks what every slot reaches for the garbage pass.
    void Mark(uint8_t* marks, int32_t length) const;

    // The text form (tag 202): a new memory-manager text the caller frees.
    char* WriteText() const;
    // Replaces the contents from a text of tag 201 or 202. A null text, another tag, a slot count
    // the text cannot hold, or a head and tail outside 0 <= head <= tail <= slot count give false
    // and leave the queue as it was.
    bool ReadText(const char* text, bool legacy);

    int32_t HeadIndex() const { return m_head; }
    int32_t TailIndex() const { return m_tail; }
    int32_t SlotCount() const { return m_slotCount; }
    // Slot i (0 .. slot count - 1), entries and spare slots alike; null outside.
    const RValue* Slot(int32_t index) const;
    // The slot block (for checking that a cleared queue reuses it).
    const RValue* Block() const { return m_pSlots; }

private:
    int32_t m_tail = 0;
    int32_t m_head = 0;
    int32_t m_slotCount = 0;
    RValue* m_pSlots = nullptr;
};

// The queue id table.
DsTable<CDS_Queue>& DS_QueueTable();

// The ds_queue_ built-ins: the implementation list the queue names are bound from.
BuiltinImplList DsQueue_Builtins();

// Host operations on a queue by id, for callers inside the runner. They run the ds_queue_
// built-ins, so an id that names no queue gets the same look-up report; a negative id does
// nothing (and DS_QueueSize gives 0).
// ds_queue_create: the new queue's id.
int32_t DS_QueueCreate();
// Enqueues `count` entries given as {double number, void* pointer} pairs after the count: a
// pointer value when the pointer is not null, else the number. Nothing for count < 1.
void DS_QueueEnqueueEntries(int32_t id, int32_t count, ...);
// ds_queue_dequeue into `out` (released first; undefined when the queue is empty).
void DS_QueueDequeue(int32_t id, RValue& out);
int32_t DS_QueueSize(int32_t id);
void DS_QueueClear(int32_t id);
