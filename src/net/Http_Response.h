// Reading an answer into its request record: the header lines and body pieces libcurl hands a
// transfer go through HttpResponseReader, which knows nothing of libcurl itself (so it can be
// driven directly, as the fuzz target does).
//
// Header lines come in blocks, one per answer: interim answers (1xx) and redirects that will be
// followed (3xx with a Location) are passed over; the final block sets the record's HTTP status,
// fills its header map, reads its Content-Length (a length above the cap fails the transfer; the
// data block grows to hold length + 1 bytes) and moves the record to status 3. Body pieces are
// appended to the data block, which grows by half whenever a piece does not fit; a body that
// would pass the cap fails the transfer, and so does a block that cannot grow for want of memory
// (the block keeps what it held). A header block of more than HTTP_MAX_HEADER_BLOCK bytes or
// HTTP_MAX_HEADER_LINES lines fails too: the header map is filled under DsMutex, which the main
// thread waits for, so a server must not be able to make that take long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct HTTP_REQ_CONTEXT_CURL;

constexpr size_t HTTP_MAX_HEADER_BLOCK = 64 * 1024;
constexpr int32_t HTTP_MAX_HEADER_LINES = 256;

class HttpResponseReader {
public:
    // `clock` gives the microseconds that mark activity (for the idle time-out).
    HttpResponseReader(HTTP_REQ_CONTEXT_CURL* record, int64_t cap, bool head_only, int64_t (*clock)());

    // One header line with its line end; the size taken, or 0 to stop the transfer.
    size_t OnHeaderLine(const char* data, size_t size);
    // One piece of the body; the size taken, or 0 to stop the transfer.
    size_t OnBody(const char* data, size_t size);
    // Marks activity that the callbacks do not see (bytes of the request going out).
    void Touch();
    // Records a failure (the first one stays) in the record.
    void Fail(const char* operation, const char* message);

    bool Failed() const;
    bool HeadersDone() const { return m_headersDone; }
    int64_t LastActivity() const { return m_lastActivity; }

private:
    void FinishHeaders();

    HTTP_REQ_CONTEXT_CURL* m_record;
    int64_t m_cap;
    bool m_headOnly;
    int64_t (*m_clock)();
    int64_t m_lastActivity = 0;
    std::string m_block; // the header lines of the answer being read
    int32_t m_blockStatus = 0;
    int32_t m_blockLines = 0;
    bool m_blockHasLocation = false;
    bool m_headersDone = false;
};

// The libcurl callbacks over a reader (their `user` argument).
size_t Http_HeaderCallback(char* data, size_t size, size_t count, void* user);
size_t Http_BodyCallback(char* data, size_t size, size_t count, void* user);
