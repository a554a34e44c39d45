// The ds_queue_ built-ins: each reads the queue id (and its other arguments) through the
// argument getters, looks the queue up and calls one container operation. An id that names no
// queue is the non-fatal look-up report, after which the built-in changes nothing. A call with
// fewer arguments than a built-in reads changes nothing either and never reads past the
// argument array.
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "ds/DS_Queue.h"
#include "ds/DS_SlotArray.h"

#include <cmath>
#include <cstdarg>

namespace {
// The queue named by argument `index`, or null after the look-up report.
CDS_Queue* QueueArg(const RValue* args, int index = 0) {
    CDS_Queue* queue = DS_QueueTable().Get(ZOGetInt32(args, index));
    if (queue == nullptr) DS_ReportMissing();
    return queue;
}

BUILTIN_ROUTINE(F_DsQueueCreate) {
    RValue_SetReal(result, DS_QueueTable().Add(new CDS_Queue()));
}

BUILTIN_ROUTINE(F_DsQueueDestroy) {
    if (argc < 1) return;
    const int32_t id = ZOGetInt32(args, 0);
    if (DS_QueueTable().Get(id) == nullptr) {
        DS_ReportMissing();
        return;
    }
    DS_QueueTable().Destroy(id);
}

BUILTIN_ROUTINE(F_DsQueueClear) {
    if (argc < 1) return;
    if (CDS_Queue* queue = QueueArg(args)) queue->Clear();
}

BUILTIN_ROUTINE(F_DsQueueCopy) {
    if (argc < 2) return;
    CDS_Queue* destination = QueueArg(args);
    if (destination == nullptr) return;
    CDS_Queue* source = QueueArg(args, 1);
    if (source != nullptr) destination->Copy(source);
}

BUILTIN_ROUTINE(F_DsQueueSize) {
    if (argc < 1) return;
    if (CDS_Queue* queue = QueueArg(args)) RValue_SetReal(result, queue->Size());
}

BUILTIN_ROUTINE(F_DsQueueEmpty) {
    if (argc < 1) return;
    if (CDS_Queue* queue = QueueArg(args)) RValue_SetReal(result, queue->Empty() ? 1 : 0);
}

// Adds every argument after the id at the tail, left to right; the id alone adds nothing and is
// no error.
BUILTIN_ROUTINE(F_DsQueueEnqueue) {
    if (argc < 1) return;
    CDS_Queue* queue = QueueArg(args);
    if (queue == nullptr) return;
    for (int i = 1; i < argc; ++i) queue->Enqueue(args[i]);
}

BUILTIN_ROUTINE(F_DsQueueDequeue) {
    if (argc < 1) return;
    if (CDS_Queue* queue = QueueArg(args)) DS_SetResultFromSlot(result, queue->Dequeue());
}

BUILTIN_ROUTINE(F_DsQueueHead) {
    if (argc < 1) return;
    if (CDS_Queue* queue = QueueArg(args)) DS_SetResultFromSlot(result, queue->Head());
}

BUILTIN_ROUTINE(F_DsQueueTail) {
    if (argc < 1) return;
    if (CDS_Queue* queue = QueueArg(args)) DS_SetResultFromSlot(result, queue->Tail());
}

BUILTIN_ROUTINE(F_DsQueueWrite) {
    if (argc < 1) return;
    if (CDS_Queue* queue = QueueArg(args)) DS_SetResultText(result, queue->WriteText());
}

// A third argument above 0 selects the legacy value records. A text argument that holds no text
// leaves the queue as it is.
BUILTIN_ROUTINE(F_DsQueueRead) {
    if (argc < 2) return;
    CDS_Queue* queue = QueueArg(args);
    if (queue == nullptr) return;
    const char* text = ZOGetString(args, 1);
    const bool legacy = argc == 3 && ZOGetInt32(args, 2) > 0;
    if (text != nullptr) queue->ReadText(text, legacy);
}

const BuiltinImpl kQueueFunctions[] = {
    {"ds_queue_create", &F_DsQueueCreate},   {"ds_queue_destroy", &F_DsQueueDestroy},
    {"ds_queue_clear", &F_DsQueueClear},     {"ds_queue_copy", &F_DsQueueCopy},
    {"ds_queue_size", &F_DsQueueSize},       {"ds_queue_empty", &F_DsQueueEmpty},
    {"ds_queue_enqueue", &F_DsQueueEnqueue}, {"ds_queue_dequeue", &F_DsQueueDequeue},
    {"ds_queue_head", &F_DsQueueHead},       {"ds_queue_tail", &F_DsQueueTail},
    {"ds_queue_write", &F_DsQueueWrite},     {"ds_queue_read", &F_DsQueueRead},
};
} // namespace

BuiltinImplList DsQueue_Builtins() {
    return MakeBuiltinImplList(kQueueFunctions);
}

namespace {
// Runs a queue built-in on the id and up to one more argument.
void CallQueueBuiltin(TRoutine routine, RValue& result, int32_t id, const RValue* extra = nullptr) {
    RValue args[2] = {make_real(id), extra != nullptr ? *extra : make_undefined()};
    routine(result, nullptr, nullptr, extra != nullptr ? 2 : 1, args);
}
} // namespace

int32_t DS_QueueCreate() {
    RValue result = make_real(0);
    F_DsQueueCreate(result, nullptr, nullptr, 0, nullptr);
    const int32_t id = static_cast<int32_t>(std::lround(result.real));
    RValue_Free(result);
    return id;
}

void DS_QueueEnqueueEntries(int32_t id, int32_t count, ...) {
    if (id < 0 || count < 1) return;
    va_list entries;
    va_start(entries, count);
    for (int32_t i = 0; i < count; ++i) {
        const double number = va_arg(entries, double);
        void* pointer = va_arg(entries, void*);
        const RValue value = pointer != nullptr ? make_ptr(pointer) : make_real(number);
        RValue result = make_real(0);
        CallQueueBuiltin(&F_DsQueueEnqueue, result, id, &value);
        RValue_Free(result);
    }
    va_end(entries);
}

void DS_QueueDequeue(int32_t id, RValue& out) {
    if (id < 0) return;
    RValue_Free(out);
    out = make_real(0);
    CallQueueBuiltin(&F_DsQueueDequeue, out, id);
}

int32_t DS_QueueSize(int32_t id) {
    if (id < 0) return 0;
    RValue result = make_real(0);
    CallQueueBuiltin(&F_DsQueueSize, result, id);
    const int32_t size = static_cast<int32_t>(std::lround(result.real));
    RValue_Free(result);
    return size;
}

void DS_QueueClear(int32_t id) {
    if (id < 0) return;
    RValue result = make_real(0);
    CallQueueBuiltin(&F_DsQueueClear, result, id);
    RValue_Free(result);
}
