// One request's transfer, run on its own thread: the URL split, the libcurl request made from
// the record (verb, header lines, body, trusted certificates), the answer read into the record
// (Http_Response.h), and the watch over it: a time-out after 60 seconds without a byte, and an
// abort that the main thread may ask for at any time.
//
// The thread touches only its record (and the record's header map, under DsMutex). Failures are
// left in the record's errorText as "<operation>: <message>\n", the operation named after the
// step that failed (Http_OperationOf).
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <string>

struct HTTP_REQ_CONTEXT_CURL;

class HttpTransfer {
public:
    HttpTransfer() = default;
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // On the main thread, before the thread starts.
    void Prepare(HTTP_REQ_CONTEXT_CURL* record, int64_t cap, int64_t (*clock)(), const std::string& trusted);
    bool Ready() const { return m_multi != nullptr; }
    // The thread's work; Finished() is true once it returned.
    void Run();
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }
    // From any thread: the transfer stops as soon as its thread looks.
    void Abort();
    // From any thread: the thread looks at its clock and abort flag now.
    void Wake();
    HTTP_REQ_CONTEXT_CURL* Record() const { return m_record; }

private:
    void Transfer();

    HTTP_REQ_CONTEXT_CURL* m_record = nullptr;
    int64_t m_cap = 0;
    int64_t (*m_clock)() = nullptr;
    std::string m_trusted;
    CURLM* m_multi = nullptr;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_abort{false};
};

// The operation a libcurl failure is reported under: "InternetCanonicalizeUrl" (the URL),
// "InternetConnect" (name resolution, connection, TLS), "HttpOpenRequest" (making the request),
// "HttpSendRequest" (sending it, redirects) or "InternetReadFile" (everything while reading).
const char* Http_OperationOf(CURLcode code);
