// Asynchronous requests: work that finishes outside the script's own flow (an HTTP transfer,
// a dialog answer, a result posted by a subsystem or a library) reaches the game as an
// asynchronous event through one pending request list.
//
// Each unit of work is one HTTP_REQ_CONTEXT (or a class derived from it), linked into the
// list when constructed. Its creator fills it while the work runs and sets status 7 when done;
// the step's asynchronous stage (Async_ProcessRequests) then asks its process callback for a
// result map and an event number, raises the event, destroys the map, runs the clean-up
// callback and deletes the record. Every change of the list and every walk over it holds
// DsMutex (Buffer_Async.h), which is recursive: the events a walk raises may post new records.
//
// Result maps are ds_maps. The map table belongs to the data-structure layer, whose service the
// program installs at start-up (Main_InstallProcessWiring). Code run without it (a test of one
// subsystem) gets no maps: ids are -1, and the first attempt says once on the debug console that
// no map service is installed.
#pragma once

#include <atomic>
#include <cstdint>

struct HTTP_REQ_CONTEXT;

// Builds the result: stores a map id through `map_id` (or leaves it at -1) and returns the
// asynchronous event number to raise.
using AsyncProcessCallback = int32_t (*)(HTTP_REQ_CONTEXT* record, void* user_data, int32_t* map_id);
// Frees what the record's userData holds.
using AsyncCleanupCallback = void (*)(HTTP_REQ_CONTEXT* record);
// Per-step work of a listed, active record.
using AsyncStepCallback = void (*)(HTTP_REQ_CONTEXT* record);

constexpr int32_t ASYNC_STATUS_NEW = 1;
constexpr int32_t ASYNC_STATUS_PROGRESS = 3;
constexpr int32_t ASYNC_STATUS_DONE = 7;
constexpr int32_t ASYNC_EVENT_HTTP = 62;

struct HTTP_REQ_CONTEXT {
    // Fills the record and links it into the pending list: at the tail with `append` (posted
    // results, raised in posting order), else at the head. The list owns it from then on.
    // A buffer of `buffer_size` bytes (0xFF each) is made when the size is above 0; the URL is
    // copied (null stays null); the record takes the next request id and a header map.
    HTTP_REQ_CONTEXT(const char* url_text, int32_t buffer_size, AsyncProcessCallback process,
                     AsyncCleanupCallback cleanup, void* user_data, bool append);
    // Frees the buffer and the URL and destroys the header map if it still exists.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    // Adds the "Name: value" lines of a raw response header block to the header map; a line
    // without ": " (the status line) is skipped and a repeated name keeps its first value.
    // Runs on the request's thread; takes DsMutex.
    void ParseResponseHeaders(const char* text);

    HTTP_REQ_CONTEXT* next = nullptr;
    uint8_t active = 1; // records at 0 are passed over
    // 1 new, 3 data arriving, 7 done (5, 6, 8, 9, 10 belong to the HTTP client). Worker threads
    // write the status and the counts while the main thread reads them.
    std::atomic<int32_t> status{ASYNC_STATUS_NEW};
    AsyncProcessCallback processCallback = nullptr;
    AsyncCleanupCallback cleanupCallback = nullptr;
    AsyncStepCallback stepCallback = nullptr;
    void* userData = nullptr;
    char* url = nullptr;
    int32_t id = 0;
    int32_t httpStatus = 200;
    int32_t headerMap = -1;
    uint32_t marker = 0;
    uint8_t* buffer = nullptr;
    int32_t bufferSize = 0;
    std::atomic<int32_t> received{0};
    std::atomic<int32_t> contentLength{-1};

    // The stage that made the record (records made while a stage runs wait for the next one)
    // and the last stage that visited it.
    uint64_t createdInStage = 0;
    uint64_t visitedInStage = 0;
};

// The ds_map operations the asynchronous machinery needs, installed by the map table.
struct AsyncMapService {
    int32_t (*create)();         // a new empty map's id
    void (*destroy)(int32_t id); // destroys the map and empties its slot
    bool (*exists)(int32_t id);
    // Add a key; a key already present keeps its value (false).
    bool (*addReal)(int32_t id, const char* key, double value);
    bool (*addString)(int32_t id, const char* key, const char* value);
    // Empties the map, keeping its id (may be null: the map is then made anew).
    void (*clear)(int32_t id);
};
// Installs the service (kept by pointer; null removes it).
void Async_SetMapService(const AsyncMapService* service);
// The service installed (null: none).
const AsyncMapService* Async_MapService();
// The operations through the service: without one, creation gives -1 (saying once that no map
// service is installed) and the others do nothing. Negative ids do nothing.
int32_t Async_MapCreate();
void Async_MapDestroy(int32_t id); // only when the map still exists
bool Async_MapExists(int32_t id);
// Empties a map that exists (a service without clearing makes none: the id then names no map).
void Async_MapClear(int32_t id);
void Async_MapAddReal(int32_t id, const char* key, double value);
void Async_MapAddString(int32_t id, const char* key, const char* value);
// The result map of an image downloaded for a resource (event 60): "filename" the URL, "id" the
// resource index, "http_status" the answer's status and "status" 0 with a body, -1 without.
int32_t Async_ImageLoadedMap(const HTTP_REQ_CONTEXT* request, int32_t resource);

// The request id counter: one process-wide count from 0, never reused.
int32_t Async_PeekRequestId(); // the id the next record will take
int32_t Async_TakeRequestId(); // takes an id (also for ids of other subsystems)

// Queues a finished result: a record, done at once, raising event `sub` with `map_id` at the
// next asynchronous stage. The map is destroyed after the event (or by the clean-up when the
// record never reaches the stage).
HTTP_REQ_CONTEXT* Async_PostEvent(int32_t map_id, int32_t sub);
// The same; buffer `buffer_id` is deleted after the event (-1: none). The buffer id comes
// before the event number.
HTTP_REQ_CONTEXT* Async_PostEventWithBuffer(int32_t map_id, int32_t buffer_id, int32_t sub);
// The callbacks of posted records.
int32_t Async_EventCallback(HTTP_REQ_CONTEXT* record, void* event_record, int32_t* map_id);
void Async_EventCleanup(HTTP_REQ_CONTEXT* record);

// Whether the stage raises asynchronous event `sub` (60-64, 67 and 69-75).
bool Async_IsRaisedEvent(int32_t sub);

// The walk of the asynchronous stage, under DsMutex. Each active record listed when the walk
// begins is visited once: its step callback runs; at status 3 with a process callback a
// progress map ("id", "status" 1, "url", "contentLength", "sizeDownloaded") is raised as
// event 62 and destroyed; at status 7 the record is unlinked, its process callback builds the
// result, `perform` raises the event (numbers of 60 and above; `perform` filters the rest),
// the map is destroyed, the clean-up runs and the record is deleted. Records made during the
// walk wait for the next one. Returns the number of finished records.
using AsyncEventPerformer = void (*)(int32_t sub, int32_t map_id);
int32_t Async_ProcessRequests(AsyncEventPerformer perform);

// Inspection (tests): the listed records, head first.
int32_t Async_PendingCount();
HTTP_REQ_CONTEXT* Async_PendingHead();
// Takes a record out of the list without deleting it (the HTTP client's failed starts).
void Async_Unlink(HTTP_REQ_CONTEXT* record);
// Shutdown and tests: deletes every listed record after its clean-up callback (its process
// callback never runs) and forgets the one-time notice. The id counter keeps counting.
void Async_ResetRequests();
