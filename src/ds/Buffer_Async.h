// Asynchronous buffer save and load: scripts queue saves of buffer regions to files and
// loads of files into buffers, alone or collected into a named group (a folder of that name
// in the save area). Each request completes in the asynchronous stage of the frame, on the
// main thread: the stage calls BufferAsync_ProcessCompletions, which does all the file work
// of every pending request at once and hands each result to the stage, which raises the
// save/load asynchronous event with it.
//
// The file work runs in the stage rather than on a worker thread so that a request always
// completes in the frame's stage that follows the call: replays see their events in the
// same frame whatever the disk's speed, and loads write into buffers only while no script
// code runs.
//
// A request's id comes from the counter shared with the other pending requests (HTTP,
// dialogs, posted events): Async_TakeRequestId (Async_Requests.h).
//
// The result of a request is a small record of number entries ("id", "status", "error").
// The ds_map code takes it from here: the completion routine it passes builds the result
// map (CreateDsMap) from the entries and raises the event with that map.
#pragma once

#include "core/Function_Table.h"
#include "core/Value_RValue.h"

#include <mutex>

class IBuffer;
class CInstance;

// The lock of the data-structure layer: it guards the pending asynchronous requests (and,
// once they exist, the ds_map table and the contents of every map). Recursive: the events a
// completion raises may queue new requests.
std::recursive_mutex& DsMutex();

// The event subtype of the save/load asynchronous event.
constexpr int kAsyncEventSaveLoad = 72;

struct AsyncResultEntry {
    const char* key;
    double value;
};

// Receives one finished request: the event subtype and the entries of its result map.
using BufferAsyncCompletion = void (*)(int subtype, const AsyncResultEntry* entries, int count, void* context);

// Runs every request that was pending when the call began, oldest request last as the
// pending list runs (newest first): its file work, then `completion` with its result, then
// the request is destroyed. Requests queued by the completions wait for the next call.
// Takes DsMutex. Returns the number of requests completed.
int BufferAsync_ProcessCompletions(BufferAsyncCompletion completion, void* context);

// Requests waiting for the asynchronous stage.
int BufferAsync_PendingCount();

// A buffer is being deleted: queued loads into it are dropped (their request reports
// status 0).
void BufferAsync_ForgetBuffer(IBuffer* buffer);

// The stored group options (read by nothing on this platform; kept across groups).
struct BufferAsyncOptions {
    const char* subtitle;  // null when never set
    const char* slotTitle; // null when never set
    bool showDialog;
    int savePadIndex;
    int saveSlotSize;
};
BufferAsyncOptions BufferAsync_Options();

// Drops the open group, the stored options and every pending request: shutdown and tests.
void BufferAsync_Reset();

// The built-ins (registered with the other buffer built-ins).
BUILTIN_ROUTINE(F_BUFFER_Save_Async);
BUILTIN_ROUTINE(F_BUFFER_Load_Async);
BUILTIN_ROUTINE(F_BUFFER_Async_Group_Begin);
BUILTIN_ROUTINE(F_BUFFER_Async_Group_End);
BUILTIN_ROUTINE(F_BUFFER_Async_Group_Option);
