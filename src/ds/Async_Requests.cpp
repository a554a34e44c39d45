/*
 * Keeps a linked list of pending asynchronous requests and turns the finished ones into events. A
 * record links itself in when constructed, its status is set as the work goes on, and
 * Async_ProcessRequests visits it later to raise progress or to perform its event and delete it.
 * Posted events take the same path as records that are done from the start. Results travel in maps
 * reached through an installed table of functions, with -1 standing for no map. DsMutex guards the
 * list and is recursive, so callbacks run by the walk can take it again.
 */
#include "ds/Async_Requests.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "core/String_Support.h"
#include "ds/Buffer_Async.h"
#include "ds/Buffer_Table.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

// The list and the counters; the list and the walk numbers belong to DsMutex.
HTTP_REQ_CONTEXT* g_head = nullptr;
// Number of the latest walk. It starts at 0 and the first walk is 1, so records made before any
// walk are already due in the first.
uint64_t g_walk = 0;
std::atomic<int32_t> g_nextId{0};
// Only the pointer is kept, so the service must stay alive for as long as it is installed.
std::atomic<const AsyncMapService*> g_maps{nullptr};
// Set once the missing service has been reported, so the message appears once until
// Async_ResetRequests.
std::atomic<bool> g_noMapsSaid{false};

// The record of a posted event (the userData of its record).
struct AsyncEventRecord {
    // The event owns this map and, if there is one, the buffer; Async_EventCleanup disposes of
    // both.
    int32_t mapId;
    int32_t sub;
    // -1 when the event carries no buffer.
    int32_t bufferId;
};

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// The caller holds DsMutex. A record that is not in the list is left as it is, and nothing is
// deleted.
void Unlink(HTTP_REQ_CONTEXT* record) {
    HTTP_REQ_CONTEXT* previous = nullptr;
    for (HTTP_REQ_CONTEXT* r = g_head; r != nullptr; previous = r, r = r->next) {
        if (r != record) continue;
        if (previous == nullptr)
            g_head = r->next;
        else
            previous->next = r->next;
        r->next = nullptr;
        return;
    }
}

// The first record the walk `walk` has still to visit.
HTTP_REQ_CONTEXT* NextToVisit(uint64_t walk) {
    for (HTTP_REQ_CONTEXT* r = g_head; r != nullptr; r = r->next) {
        if (r->active != 0 && r->visitedInStage < walk && r->createdInStage < walk) return r;
    }
    return nullptr;
}

// The map lives only for the length of the event, and the request stays in the list. Without a map
// service the event is still performed, with map -1.
void RaiseProgress(HTTP_REQ_CONTEXT* record, AsyncEventPerformer perform) {
    const int32_t map = Async_MapCreate();
    Async_MapAddReal(map, "id", record->id);
    Async_MapAddReal(map, "status", 1);
    Async_MapAddString(map, "url", record->url != nullptr ? record->url : "");
    Async_MapAddReal(map, "contentLength", record->contentLength.load());
    Async_MapAddReal(map, "sizeDownloaded", record->received.load());
    if (perform != nullptr) perform(ASYNC_EVENT_HTTP, map);
    Async_MapDestroy(map);
}

void Finish(HTTP_REQ_CONTEXT* record, AsyncEventPerformer perform) {
    // Taken off the list before any callback runs, so a callback that looks through the list no
    // longer finds this record.
    Unlink(record);
    int32_t map = -1;
    int32_t sub = 0;
    if (record->processCallback != nullptr) sub = record->processCallback(record, record->userData, &map);
    // Results below 60 raise no event, and 0 is what a record without a process callback gives.
    // Map and record are still disposed of.
    if (sub >= 60 && perform != nullptr) perform(sub, map);
    // A posted event destroys the same map again in its cleanup; the exists check in
    // Async_MapDestroy skips that second call when the service offers one.
    Async_MapDestroy(map);
    if (record->cleanupCallback != nullptr) record->cleanupCallback(record);
    // The cleanup callback releases what userData holds but must leave the record itself, which is
    // deleted here.
    delete record;
}

} // namespace

// ---- maps -----------------------------------------------------------------------------

void Async_SetMapService(const AsyncMapService* service) {
    g_maps.store(service);
}

const AsyncMapService* Async_MapService() {
    return g_maps.load();
}

// Returns -1 when no service can create a map. The other map functions ignore negative ids, so
// callers can fill and destroy the result without checking it.
int32_t Async_MapCreate() {
    const AsyncMapService* maps = g_maps.load();
    if (maps == nullptr || maps->create == nullptr) {
        // The exchange lets only one thread see false, so the line is printed once even when
        // several arrive together.
        if (!g_noMapsSaid.exchange(true)) {
            g_DebugConsole->Output("No asynchronous result map service is installed: async_load reads -1\n");
        }
        return -1;
    }
    return maps->create();
}

// The status is -1 when nothing was received and 0 otherwise, whatever the HTTP status says. The
// map is handed over to the caller, who has to see to its destruction.
int32_t Async_ImageLoadedMap(const HTTP_REQ_CONTEXT* request, int32_t resource) {
    const int32_t map = Async_MapCreate();
    Async_MapAddString(map, "filename", request->url != nullptr ? request->url : "");
    Async_MapAddReal(map, "id", resource);
    Async_MapAddReal(map, "http_status", request->httpStatus);
    Async_MapAddReal(map, "status", request->received.load() <= 0 ? -1 : 0);
    return map;
}

void Async_MapDestroy(int32_t id) {
    const AsyncMapService* maps = g_maps.load();
    if (id < 0 || maps == nullptr || maps->destroy == nullptr) return;
    if (maps->exists != nullptr && !maps->exists(id)) return;
    maps->destroy(id);
}

// Without an exists function the answer is false even for an id that was created.
bool Async_MapExists(int32_t id) {
    const AsyncMapService* maps = g_maps.load();
    if (id < 0 || maps == nullptr || maps->exists == nullptr) return false;
    return maps->exists(id);
}

// Falls back to destroying the map when the service cannot clear, so callers must not count on the
// id still being usable.
void Async_MapClear(int32_t id) {
    const AsyncMapService* maps = g_maps.load();
    if (id < 0 || maps == nullptr) return;
    if (maps->clear != nullptr) {
        maps->clear(id);
    } else if (maps->destroy != nullptr) {
        maps->destroy(id);
    }
}

void Async_MapAddReal(int32_t id, const char* key, double value) {
    const AsyncMapService* maps = g_maps.load();
    if (id < 0 || maps == nullptr || maps->addReal == nullptr) return;
    maps->addReal(id, key, value);
}

void Async_MapAddString(int32_t id, const char* key, const char* value) {
    const AsyncMapService* maps = g_maps.load();
    if (id < 0 || maps == nullptr || maps->addString == nullptr) return;
    maps->addString(id, key, value);
}

// ---- the record -----------------------------------------------------------------------

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url_text, int32_t buffer_size, AsyncProcessCallback process,
                                   AsyncCleanupCallback cleanup, void* user_data, bool append) {
    // Held to the end of the constructor, since the record enters the list before its callbacks
    // and id are set and a walk on another thread must not see it half built.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    if (buffer_size > 0) {
        buffer = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(buffer_size)));
        std::memset(buffer, 0xFF, static_cast<size_t>(buffer_size));
    }
    bufferSize = buffer_size;
    // Appending keeps posting order; otherwise the record goes to the front and is visited before
    // older ones. On an empty list both come to the same, so the other branch serves.
    if (append && g_head != nullptr) {
        HTTP_REQ_CONTEXT* tail = g_head;
        while (tail->next != nullptr) tail = tail->next;
        tail->next = this;
        next = nullptr;
    } else {
        next = g_head;
        g_head = this;
    }
    processCallback = process;
    cleanupCallback = cleanup;
    userData = user_data;
    url = String_Duplicate(url_text);
    id = Async_TakeRequestId();
    // Stamped with the current walk, so a record made by a callback is left for the next walk.
    // Otherwise a callback that always posts again would keep the walk from ending.
    createdInStage = g_walk;
    headerMap = Async_MapCreate();
}

// Does not unlink: the record must be off the list first, or the list would point at freed memory.
// It leaves userData alone as well, which is the cleanup callback's job.
HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    MEM_FREE(buffer);
    MEM_FREE(url);
    buffer = nullptr;
    url = nullptr;
    if (headerMap != -1) {
        std::lock_guard<std::recursive_mutex> lock(DsMutex());
        Async_MapDestroy(headerMap);
        headerMap = -1;
    }
}

// Splits the text at CR and LF and stores each "key: value" line in headerMap. From "HTTP/1.1 200
// OK\r\nContent-Type: text/html\r\n\r\n" the status line is skipped, as it has no ": ", and
// Content-Type is stored with the value text/html.
void HTTP_REQ_CONTEXT::ParseResponseHeaders(const char* text) {
    if (text == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    const char* at = text;
    while (*at != '\0') {
        while (IsLineBreak(*at)) ++at;
        const char* end = at;
        while (*end != '\0' && !IsLineBreak(*end)) ++end;
        const std::string line(at, end);
        // Only the first ": " separates, so a value may contain another. The +2 below skips the
        // colon and the space.
        const size_t separator = line.find(": ");
        if (!line.empty() && separator != std::string::npos) {
            const std::string key = line.substr(0, separator);
            Async_MapAddString(headerMap, key.c_str(), line.c_str() + separator + 2);
        }
        // Stands on a line break or on the terminator, so the next round moves on or ends. Blank
        // lines at the end leave one empty line, which is not stored.
        at = end;
    }
}

// ---- ids and posting ------------------------------------------------------------------

int32_t Async_PeekRequestId() {
    return g_nextId.load();
}

// Returns the value before the increment, so the first id is 0. Being atomic, it needs no lock.
int32_t Async_TakeRequestId() {
    return g_nextId.fetch_add(1);
}

namespace {
// Wraps the event in a record without URL or buffer, appended so that events are raised in the
// order they were posted. The record belongs to the list, and the walk that finishes it deletes
// it, so the returned pointer must not be kept beyond that.
HTTP_REQ_CONTEXT* Post(int32_t map_id, int32_t buffer_id, int32_t sub) {
    auto* event = new AsyncEventRecord{map_id, sub, buffer_id};
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, &Async_EventCallback, &Async_EventCleanup, event, true);
    record->status = ASYNC_STATUS_DONE;
    return record;
}
} // namespace

// The map passes to the event and is gone once the event has been performed, so the caller must
// not destroy it.
HTTP_REQ_CONTEXT* Async_PostEvent(int32_t map_id, int32_t sub) {
    return Post(map_id, -1, sub);
}

// The buffer passes over too: Async_EventCleanup deletes it after the event, so handlers have to
// copy what they want to keep.
HTTP_REQ_CONTEXT* Async_PostEventWithBuffer(int32_t map_id, int32_t buffer_id, int32_t sub) {
    return Post(map_id, buffer_id, sub);
}

// Only reads the event record; Finish still needs it for the cleanup callback.
int32_t Async_EventCallback(HTTP_REQ_CONTEXT*, void* event_record, int32_t* map_id) {
    const auto* event = static_cast<const AsyncEventRecord*>(event_record);
    if (event == nullptr) return 0;
    if (map_id != nullptr) *map_id = event->mapId;
    return event->sub;
}

void Async_EventCleanup(HTTP_REQ_CONTEXT* record) {
    if (record == nullptr) return;
    auto* event = static_cast<AsyncEventRecord*>(record->userData);
    if (event == nullptr) return;
    // After a normal finish the map is already gone. When Async_ResetRequests drops the event
    // unperformed, this is the call that destroys it.
    Async_MapDestroy(event->mapId);
    if (event->bufferId >= 0) Buffer_Delete(event->bufferId);
    delete event;
    // A second cleanup of the same record then finds null and returns.
    record->userData = nullptr;
}

// True for 60 to 64, 67 and 69 to 75; the gaps count, so 65, 66 and 68 are false.
bool Async_IsRaisedEvent(int32_t sub) {
    return (sub >= 60 && sub <= 64) || sub == 67 || (sub >= 69 && sub <= 75);
}

// ---- the walk -------------------------------------------------------------------------

int32_t Async_ProcessRequests(AsyncEventPerformer perform) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    const uint64_t walk = ++g_walk;
    int32_t finished = 0;
    while (HTTP_REQ_CONTEXT* record = NextToVisit(walk)) {
        // Stamped before anything else; a record that is still pending would otherwise be picked
        // again and again in this walk.
        record->visitedInStage = walk;
        if (record->stepCallback != nullptr) record->stepCallback(record);
        // Read after the step callback, which may have just completed the request, and read once
        // so that both tests see the same value. The step callback must therefore not delete the
        // record.
        const int32_t status = record->status.load();
        if (status == ASYNC_STATUS_PROGRESS && record->processCallback != nullptr) {
            RaiseProgress(record, perform);
        } else if (status == ASYNC_STATUS_DONE) {
            Finish(record, perform);
            ++finished;
        }
    }
    return finished;
}

// Counts inactive records too, although the walk passes them over.
int32_t Async_PendingCount() {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    int32_t count = 0;
    for (HTTP_REQ_CONTEXT* r = g_head; r != nullptr; r = r->next) ++count;
    return count;
}

// The lock covers only reading the head. Whoever follows the list from here needs to hold DsMutex,
// or a walk may delete records meanwhile.
HTTP_REQ_CONTEXT* Async_PendingHead() {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    return g_head;
}

// Neither runs the cleanup callback nor deletes the record; both fall to the caller.
void Async_Unlink(HTTP_REQ_CONTEXT* record) {
    if (record == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    Unlink(record);
}

// Drops the requests without asking their process callbacks and without raising events. Ids and
// walk numbers carry on from where they were.
void Async_ResetRequests() {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    while (HTTP_REQ_CONTEXT* record = g_head) {
        // The head moves on before the cleanup callback runs, so the callback sees a list without
        // this record, and anything it adds is drained by the same loop.
        g_head = record->next;
        record->next = nullptr;
        if (record->cleanupCallback != nullptr) record->cleanupCallback(record);
        delete record;
    }
    g_noMapsSaid = false;
}
