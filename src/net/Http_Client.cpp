// The HTTP client's records, its thread table and the per-step check. The transfer a thread runs
// is in Http_Transfer.cpp.
#include "net/Http_Client.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "core/String_Support.h"
#include "ds/Buffer_Async.h"
#include "net/Http_Transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The state below is shared by all requests. Requests enter through Start, which gives a record a
// slot in g_threads or leaves it waiting in the pending list. Http_Tick later joins ended threads,
// releases their records and refills the free slots.
std::atomic<bool> g_used{false};
std::atomic<int64_t> g_bodyCap{HTTP_DEFAULT_BODY_CAP};
std::atomic<HttpClock> g_httpClock{nullptr};
std::string g_trusted; // main thread: copied into each transfer when it starts
HttpThreadLauncher g_launcher = nullptr;

// A running request: its thread, its record and the transfer the thread owns.
struct HttpThread {
    // Must be joined before the slot is destroyed, because destroying a joinable std::thread
    // terminates the program.
    std::thread thread;
    HttpTransfer transfer;
};
// Each worker holds a raw pointer to its HttpThread, so the slots live behind unique_ptr: growing
// the vector or moving an entry leaves that address unchanged.
std::vector<std::unique_ptr<HttpThread>> g_threads; // main thread only

int64_t SteadyMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t Now() {
    // Loaded once, so a switch back to null between the test and the call cannot lead to a call
    // through null.
    const HttpClock clock = g_httpClock.load();
    return clock != nullptr ? clock() : SteadyMicroseconds();
}

bool LaunchThread(std::thread& thread, void (*run)(void*), void* argument) {
    if (g_launcher != nullptr) return g_launcher(thread, run, argument);
    try {
        thread = std::thread(run, argument);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void RunThread(void* argument) {
    static_cast<HttpThread*>(argument)->transfer.Run();
}

void LogError(const char* operation, const char* message) {
    g_DebugConsole->Output("%s: %s\n", operation, message);
}

// Starts the record's thread. A thread that cannot be made ends the request as a failed
// transfer at once: its event still comes, with "status" -1.
void StartThread(HTTP_REQ_CONTEXT_CURL* record) {
    // Set before the launch: it takes a waiting record out of OldestWaiting's reach, and
    // afterwards the status may be changed by the worker.
    record->status = ASYNC_STATUS_NEW;
    auto slot = std::make_unique<HttpThread>();
    // The cap is read here, so a later Http_SetBodyCap does not affect this transfer. The clock is
    // passed as Now itself, so a later Http_SetClock does.
    slot->transfer.Prepare(record, g_bodyCap.load(), &Now, g_trusted);
    // A transfer that is not ready never reaches the launcher. On either failure the slot is
    // destroyed on return and never counts towards HTTP_MAX_THREADS.
    if (!slot->transfer.Ready() || !LaunchThread(slot->thread, &RunThread, slot.get())) {
        // The launcher reports only true or false, so the text for EAGAIN stands for every launch
        // failure.
        const char* message = slot->transfer.Ready() ? std::strerror(EAGAIN) : "libcurl could not make a transfer";
        LogError("Create Http Thread", message);
        record->SetError("Create Http Thread", message);
        record->httpStatus = 0;
        record->status = ASYNC_STATUS_DONE;
        return;
    }
    g_threads.push_back(std::move(slot));
}

int32_t WaitingStatus(HttpVerb verb) {
    switch (verb) {
    case HttpVerb::Post:
        return HTTP_STATUS_WAITING_POST;
    case HttpVerb::General:
        return HTTP_STATUS_WAITING_REQUEST;
    case HttpVerb::Get:
        break;
    }
    return HTTP_STATUS_WAITING_GET;
}

void Start(HTTP_REQ_CONTEXT_CURL* record) {
    // Without libcurl the request still ends, at once, as a failed transfer.
    if (!Http_Init()) {
        record->SetError("InternetOpen", "libcurl could not start");
        record->status = ASYNC_STATUS_DONE;
        return;
    }
    // A finished thread still counts until Http_Tick joins it, so a slot never frees up between
    // two ticks unless Http_Shutdown runs.
    if (static_cast<int32_t>(g_threads.size()) >= HTTP_MAX_THREADS) {
        record->status = WaitingStatus(record->verb);
        return;
    }
    StartThread(record);
}

bool IsWaiting(int32_t status) {
    return status == HTTP_STATUS_WAITING_POST || status == HTTP_STATUS_WAITING_GET ||
           status == HTTP_STATUS_WAITING_REQUEST;
}

// The oldest waiting request: HTTP records go to the head of the list, so the last one found.
HTTP_REQ_CONTEXT_CURL* OldestWaiting() {
    // The mutex is recursive, so a caller that already holds it can still come through here.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    HTTP_REQ_CONTEXT* found = nullptr;
    for (HTTP_REQ_CONTEXT* record = Async_PendingHead(); record != nullptr; record = record->next) {
        // Each match overwrites the one before. With requests A, B, C made in that order the list
        // reads C, B, A, and the walk ends with A.
        if (record->active != 0 && IsWaiting(record->status.load())) found = record;
    }
    // The downcast holds only while no other kind of record uses the statuses 8, 9 and 10.
    return static_cast<HTTP_REQ_CONTEXT_CURL*>(found);
}

} // namespace

// ---- records ------------------------------------------------------------------------------------

HTTP_REQ_CONTEXT_CURL::HTTP_REQ_CONTEXT_CURL(const char* url_text, int32_t block_size, AsyncProcessCallback process,
                                             AsyncCleanupCallback cleanup, void* user_data, const void* body_bytes,
                                             int32_t body_length)
    : HTTP_REQ_CONTEXT(url_text, block_size, process, cleanup, user_data, false) {
    // No answer yet: a transfer that fails before a status line is complete reports 0.
    httpStatus = 0;
    // A null body leaves body null and bodyLength 0, whereas an empty text still gets a block of
    // its own.
    if (body_bytes == nullptr) return;
    // The text "a=1" with length -1 gives 3; the terminating zero is neither counted nor copied.
    bodyLength =
        body_length < 0 ? static_cast<int32_t>(std::strlen(static_cast<const char*>(body_bytes))) : body_length;
    body = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(bodyLength > 0 ? bodyLength : 1)));
    if (bodyLength > 0) std::memcpy(body, body_bytes, static_cast<size_t>(bodyLength));
}

HTTP_REQ_CONTEXT_CURL::~HTTP_REQ_CONTEXT_CURL() {
    // The two blocks come from different allocators, MEM_ALLOC and malloc, and each must go back
    // to its own.
    MEM_FREE(body);
    std::free(errorText);
}

void HTTP_REQ_CONTEXT_CURL::SetError(const char* operation, const char* message) {
    // The first failure wins: later calls, such as those for follow-on errors, leave the text as
    // it is.
    if (errorText != nullptr) return;
    constexpr size_t kErrorTextSize = 512;
    errorText = static_cast<char*>(std::malloc(kErrorTextSize));
    if (errorText == nullptr) return;
    std::snprintf(errorText, kErrorTextSize, "%s: %s\n", operation, message != nullptr ? message : "");
}

HTTP_REQ_CONTEXT_FULL::HTTP_REQ_CONTEXT_FULL(const char* url_text, const char* method_text, const char* header_text,
                                             const void* body_bytes, int32_t body_length, AsyncProcessCallback process,
                                             AsyncCleanupCallback cleanup, void* user_data)
    : HTTP_REQ_CONTEXT_CURL(url_text, HTTP_BLOCK_SIZE, process, cleanup, user_data, body_bytes, body_length) {
    // The base constructor leaves the verb at Get, and WaitingStatus needs General to choose
    // status 10.
    verb = HttpVerb::General;
    method = String_Duplicate(method_text != nullptr ? method_text : "GET");
    headerText = String_Duplicate(header_text != nullptr ? header_text : "");
}

HTTP_REQ_CONTEXT_FULL::~HTTP_REQ_CONTEXT_FULL() {
    MEM_FREE(method);
    MEM_FREE(headerText);
}

// ---- the client ---------------------------------------------------------------------------------

bool Http_Init() {
    static std::once_flag once;
    static bool started = false;
    // The outcome is kept for the life of the process: a failed start is not tried again, and
    // later calls just return false.
    std::call_once(once, [] {
        const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
        started = result == CURLE_OK;
        if (!started) LogError("InternetOpen", curl_easy_strerror(result));
    });
    return started;
}

bool Http_Get(const char* url, int32_t, AsyncProcessCallback process, AsyncCleanupCallback cleanup, void* user_data) {
    auto* record = new HTTP_REQ_CONTEXT_CURL(url, HTTP_BLOCK_SIZE, process, cleanup, user_data, nullptr, 0);
    Start(record);
    return true;
}

bool Http_Post(const char* url, const char* body, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
               void* user_data) {
    auto* record =
        new HTTP_REQ_CONTEXT_CURL(url, HTTP_BLOCK_SIZE, process, cleanup, user_data, body != nullptr ? body : "", -1);
    // Must precede Start, which may choose the waiting status from the verb or launch the thread
    // at once.
    record->verb = HttpVerb::Post;
    Start(record);
    return true;
}

bool Http_Request(const char* url, const char* method, const char* header_text, const void* body,
                  AsyncProcessCallback process, AsyncCleanupCallback cleanup, void* user_data, int32_t body_length) {
    Start(new HTTP_REQ_CONTEXT_FULL(url, method, header_text, body, body_length, process, cleanup, user_data));
    return true;
}

void Http_Tick() {
    for (size_t i = 0; i < g_threads.size(); ++i) {
        HttpThread& slot = *g_threads[i];
        if (!slot.transfer.Finished()) continue;
        // The join also makes everything the worker wrote to the record, errorText included,
        // visible to this thread.
        slot.thread.join();
        HTTP_REQ_CONTEXT_CURL* record = slot.transfer.Record();
        if (record->errorText != nullptr && Http_Used()) g_DebugConsole->Output("HttpError:%s\n", record->errorText);
        // Only now, with its thread gone, may the asynchronous stage take the record.
        record->status = ASYNC_STATUS_DONE;
        // The last entry moves into this place; it is looked at in the next step.
        g_threads[i] = std::move(g_threads.back());
        g_threads.pop_back();
    }
    // A start that fails takes no slot but marks its record done, so the loop goes on to the next
    // waiting request and still comes to an end.
    while (static_cast<int32_t>(g_threads.size()) < HTTP_MAX_THREADS) {
        HTTP_REQ_CONTEXT_CURL* waiting = OldestWaiting();
        if (waiting == nullptr) break;
        StartThread(waiting);
    }
}

void Http_Shutdown() {
    // All transfers are told to stop before the first join, so they wind down side by side instead
    // of one after another.
    for (const auto& slot : g_threads) slot->transfer.Abort();
    for (const auto& slot : g_threads) {
        slot->thread.join();
        slot->transfer.Record()->status = ASYNC_STATUS_DONE;
    }
    g_threads.clear();
}

void Http_SetUsed() {
    g_used = true;
}

bool Http_Used() {
    return g_used.load();
}

int32_t Http_RunningCount() {
    return static_cast<int32_t>(g_threads.size());
}

void Http_SetBodyCap(int64_t bytes) {
    // The block grows by half past the cap at most, and its size is a 32-bit count.
    constexpr int64_t kLargestCap = 1024ll * 1024 * 1024;
    // Zero or a negative value restores the default and does not mean unlimited.
    g_bodyCap = bytes > 0 ? std::min(bytes, kLargestCap) : HTTP_DEFAULT_BODY_CAP;
}

void Http_SetClock(HttpClock clock) {
    // Running transfers call Now, which reads this on each call, so the change reaches them too.
    g_httpClock = clock;
}

void Http_WakeTransfers() {
    // Only requests with a slot are woken; waiting ones have no transfer yet.
    for (const auto& slot : g_threads) slot->transfer.Wake();
}

void Http_SetTrustedCertificates(const char* path) {
    g_trusted = path != nullptr ? path : "";
}

void Http_SetThreadLauncher(HttpThreadLauncher launcher) {
    g_launcher = launcher;
}
