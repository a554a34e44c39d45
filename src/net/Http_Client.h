// The HTTP client: GET, POST and general requests over libcurl, one worker thread per request,
// at most 8 at once.
//
// Each request is an asynchronous request record (Async_Requests.h) of the class
// HTTP_REQ_CONTEXT_CURL or HTTP_REQ_CONTEXT_FULL, put at the head of the pending list. Its thread
// fills the record's data block, HTTP status and response-header map; the main thread's
// Http_Tick, once per step at the start of the asynchronous stage, joins the threads that ended
// and marks their records done, so that the stage hands each to its caller's process callback.
// A request that finds all 8 threads busy waits in the list (status 8, 9 or 10) and starts, oldest
// first, when a thread ends. A thread that cannot be started ends its request at once as a failed
// transfer, so every request completes with exactly one event.
//
// A transfer fails, with its text "<operation>: <message>\n" in the record's errorText, when the
// URL cannot be used, the connection cannot be made or breaks, 60 seconds pass without a byte
// either way (or without a connection), the body grows past the cap (256 MiB, however it is
// announced), or the client shuts down. A failed transfer keeps what it received; its HTTP status
// is 0 when no answer's status line was complete. Redirects are followed (at most 10), over http
// and https only.
//
// Status of a record here: 1 new or about to start; 5 opened (GET, POST, or a general request
// with the verb GET), 6 opened by a general request with the verb POST; 3 the answer's headers
// are in and its body arrives; 7 done (set by Http_Tick only); 8, 9, 10 waiting as POST, GET and
// general request.
#pragma once

#include "ds/Async_Requests.h"

#include <cstdint>
#include <thread>

constexpr int32_t HTTP_MAX_THREADS = 8;
constexpr int32_t HTTP_BLOCK_SIZE = 0x20000;
constexpr int32_t HTTP_READ_SIZE = 32768;
constexpr int64_t HTTP_DEFAULT_BODY_CAP = 256ll * 1024 * 1024;
constexpr int64_t HTTP_IDLE_TIMEOUT_US = 60ll * 1000 * 1000;

constexpr int32_t HTTP_STATUS_OPENED = 5;
constexpr int32_t HTTP_STATUS_OPENED_POST = 6;
constexpr int32_t HTTP_STATUS_WAITING_POST = 8;
constexpr int32_t HTTP_STATUS_WAITING_GET = 9;
constexpr int32_t HTTP_STATUS_WAITING_REQUEST = 10;

enum class HttpVerb { Get, Post, General };

struct HTTP_REQ_CONTEXT_CURL : HTTP_REQ_CONTEXT {
    // A record with a data block of `block_size` bytes for the answer and a copy of the body
    // (`body_length` below 0: a text, whose length is used).
    HTTP_REQ_CONTEXT_CURL(const char* url_text, int32_t block_size, AsyncProcessCallback process,
                          AsyncCleanupCallback cleanup, void* user_data, const void* body, int32_t body_length);
    ~HTTP_REQ_CONTEXT_CURL() override;

    // Records the first failure as "<operation>: <message>\n" (at most 511 characters).
    void SetError(const char* operation, const char* message);
    bool Failed() const { return errorText != nullptr; }

    HttpVerb verb = HttpVerb::Get;
    uint8_t* body = nullptr; // memory-manager copy of the request body, or null
    int32_t bodyLength = 0;
    char* errorText = nullptr; // 512 bytes of the C heap once a failure happened
};

struct HTTP_REQ_CONTEXT_FULL : HTTP_REQ_CONTEXT_CURL {
    HTTP_REQ_CONTEXT_FULL(const char* url_text, const char* method_text, const char* header_text, const void* body,
                          int32_t body_length, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
                          void* user_data);
    ~HTTP_REQ_CONTEXT_FULL() override;

    char* method = nullptr;     // own copy of the verb
    char* headerText = nullptr; // own copy of the request header lines ("Name: value\r\n" each)
};

// libcurl's start-up, once per process (the program calls it at start-up; the first request does
// when it has not run). False, with "InternetOpen: ..." on the console, when libcurl cannot start.
bool Http_Init();

// A GET; the kind tag (-1 for scripts, 5 sprites, 7 backgrounds) is not used. Every request made
// ends with one completion, so these always answer true (a request that cannot even start, when
// libcurl does not, ends at once as a failed transfer).
bool Http_Get(const char* url, int32_t kind, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
              void* user_data);
// A POST of the text with "Content-Type: application/x-www-form-urlencoded".
bool Http_Post(const char* url, const char* body, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
               void* user_data);
// A request with any verb, header lines and body (`body_length` below 0: the body is a text).
bool Http_Request(const char* url, const char* method, const char* header_text, const void* body,
                  AsyncProcessCallback process, AsyncCleanupCallback cleanup, void* user_data, int32_t body_length);

// The per-step check: joins the threads that ended ("HttpError:%s\n" on the console for a failed
// request once the HTTP-used flag is set), marks their records done and starts waiting requests.
void Http_Tick();
// Aborts every transfer, joins every thread and marks their records done; waiting requests stay
// waiting. The client can be used again afterwards (tests).
void Http_Shutdown();

// Set by every request a script makes (the HTTP built-ins and the URL loaders); until then
// request errors are not written to the console.
void Http_SetUsed();
bool Http_Used();
int32_t Http_RunningCount();

// ---- settings (tests) ---------------------------------------------------------------------------

// The largest answer body (and announced length); the default is HTTP_DEFAULT_BODY_CAP.
void Http_SetBodyCap(int64_t bytes);
// The microsecond clock of the 60-second time-outs: tests install a hand-driven one; null (the
// program's) is the steady clock. Read by the request threads; after moving a hand-driven clock,
// Http_WakeTransfers makes them look.
using HttpClock = int64_t (*)();
void Http_SetClock(HttpClock clock);
void Http_WakeTransfers();
// A PEM file of certificates to trust instead of the system's (a test server's own); null or
// "" restores the system's. Taken by transfers that start afterwards.
void Http_SetTrustedCertificates(const char* path);
// Starts request threads: false when the thread cannot be made. Tests install their own; null
// restores std::thread, which the program keeps.
using HttpThreadLauncher = bool (*)(std::thread& thread, void (*run)(void*), void* argument);
void Http_SetThreadLauncher(HttpThreadLauncher launcher);
