// The ds_queue_ built-ins through the function table, where a queue differs from the other kinds
// (DS_Slot_Builtins_test.cpp): enqueueing several values, head, tail and dequeue, the written
// text, and the operations the host calls by id.
#include "DS_Slot_Builtins_Fixture.h"

namespace {

using DsQueueBuiltins = DsSlotBuiltinsTest;

// One call may bring several values, which queue up in argument order. head and tail only look;
// dequeue removes, so the size falls from 3 to 0 over three calls.
TEST_F(DsQueueBuiltins, EnqueuedValuesComeOutOldestFirst) {
    const double id = Number("ds_queue_create", {});
    EXPECT_EQ(id, 0);
    Call("ds_queue_enqueue", {DsNumber(id), DsNumber(1), DsNumber(2), DsNumber(3)});
    EXPECT_EQ(Number("ds_queue_size", {DsNumber(id)}), 3);
    EXPECT_EQ(Number("ds_queue_head", {DsNumber(id)}), 1);
    EXPECT_EQ(Number("ds_queue_tail", {DsNumber(id)}), 3);
    EXPECT_EQ(Number("ds_queue_dequeue", {DsNumber(id)}), 1);
    EXPECT_EQ(Number("ds_queue_dequeue", {DsNumber(id)}), 2);
    EXPECT_EQ(Number("ds_queue_empty", {DsNumber(id)}), 0);
    EXPECT_EQ(Number("ds_queue_dequeue", {DsNumber(id)}), 3);
    EXPECT_EQ(Number("ds_queue_empty", {DsNumber(id)}), 1);
    // An empty queue answers undefined to all three, unlike the deletes of an empty priority
    // queue, which give 0.
    for (const char* name : {"ds_queue_dequeue", "ds_queue_head", "ds_queue_tail"})
        EXPECT_EQ(Kind(name, {DsNumber(id)}), VALUE_UNDEFINED) << name;
    EXPECT_EQ(TakeMissingReports(), 0);
}

// The id is checked even when there is nothing to enqueue: a good one passes quietly, the next one
// up, which names no queue, is reported.
TEST_F(DsQueueBuiltins, EnqueueWithTheIdAloneIsNoError) {
    const double id = Number("ds_queue_create", {});
    Call("ds_queue_enqueue", {DsNumber(id)});
    EXPECT_EQ(TakeMissingReports(), 0);
    EXPECT_EQ(Number("ds_queue_size", {DsNumber(id)}), 0);
    Call("ds_queue_enqueue", {DsNumber(id + 1)});
    EXPECT_EQ(TakeMissingReports(), 1);
}

TEST_F(DsQueueBuiltins, WriteAndReadCarryHeadTailAndSlots) {
    const double source = Number("ds_queue_create", {});
    Call("ds_queue_enqueue", {DsNumber(source), DsNumber(1), DsString("two"), DsNumber(3)});
    // Taking one value out first moves the head to 1, so the text has to carry a head that is not
    // 0. Tail 3 less head 1 gives the 2 values the copy reports.
    Call("ds_queue_dequeue", {DsNumber(source)});
    const std::string text = Text("ds_queue_write", {DsNumber(source)});
    EXPECT_EQ(text.substr(0, 32), "CA000000030000000100000010000000"); // tag, tail 3, head 1, 16 slots

    const double copy = Number("ds_queue_create", {});
    Call("ds_queue_read", {DsNumber(copy), DsString(text.c_str())});
    EXPECT_EQ(Number("ds_queue_size", {DsNumber(copy)}), 2);
    EXPECT_EQ(Text("ds_queue_dequeue", {DsNumber(copy)}), "two");
    EXPECT_EQ(Text("ds_queue_write", {DsNumber(source)}), text);
}

TEST_F(DsQueueBuiltins, HostOperationsReachAQueueById) {
    const int32_t id = DS_QueueCreate();
    EXPECT_EQ(id, 0);
    int target = 0;
    // Each entry is a real and a pointer. A null pointer means the real is enqueued, otherwise the
    // pointer is, and the 0.0 beside it is ignored.
    DS_QueueEnqueueEntries(id, 2, 3.5, static_cast<void*>(nullptr), 0.0, static_cast<void*>(&target));
    EXPECT_EQ(DS_QueueSize(id), 2);

    // The out value starts as a string, so the dequeue has to replace a value of another kind.
    RValue out = make_string("before");
    DS_QueueDequeue(id, out);
    EXPECT_EQ(out.kind, VALUE_REAL);
    EXPECT_EQ(out.real, 3.5);
    DS_QueueDequeue(id, out);
    EXPECT_EQ(out.kind, VALUE_PTR);
    EXPECT_EQ(out.ptr, &target);
    DS_QueueDequeue(id, out);
    EXPECT_EQ(out.kind, VALUE_UNDEFINED);
    RValue_Free(out);

    DS_QueueEnqueueEntries(id, 1, 1.0, static_cast<void*>(nullptr));
    DS_QueueClear(id);
    EXPECT_EQ(DS_QueueSize(id), 0);
    EXPECT_EQ(TakeMissingReports(), 0);
}

// A negative id counts as no queue at all: nothing is reported, the size is 0 and the out value
// keeps its 5. An id from 0 up without a queue also gives size 0, but is reported.
TEST_F(DsQueueBuiltins, HostOperationsIgnoreNegativeIdsAndReportMissingOnes) {
    const int32_t id = DS_QueueCreate();
    DS_QueueEnqueueEntries(-1, 1, 1.0, static_cast<void*>(nullptr));
    DS_QueueEnqueueEntries(id, 0, 1.0, static_cast<void*>(nullptr));
    DS_QueueClear(-1);
    EXPECT_EQ(DS_QueueSize(-1), 0);
    RValue out = make_real(5);
    DS_QueueDequeue(-1, out);
    EXPECT_EQ(out.real, 5);
    EXPECT_EQ(TakeMissingReports(), 0);
    // Still empty, so the call with an entry count of 0 did not take up the pair passed with it.
    EXPECT_EQ(DS_QueueSize(id), 0);

    EXPECT_EQ(DS_QueueSize(id + 3), 0);
    EXPECT_EQ(TakeMissingReports(), 1);
}

} // namespace
