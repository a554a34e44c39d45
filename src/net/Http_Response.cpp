/*
 * Turns the header lines and body pieces of a transfer into the status, headers and data block of
 * its request record. Header lines gather in m_block until a blank line either discards the block
 * or sends it to FinishHeaders; OnBody then appends at the record's received count. A failure
 * lives in the record, not in the reader, so OnHeaderLine and OnBody both test it early and return
 * 0, which makes libcurl end the transfer.
 */
#include "net/Http_Response.h"

#include "core/Memory_Manager.h"
#include "net/Http_Client.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// The prefix must be given in lower case, since only the text is lowered. `at` must not lie past
// the end of the text: the subtraction is unsigned and would wrap.
bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix) {
    const size_t length = std::strlen(prefix);
    if (text.size() - at < length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
    }
    return true;
}

bool IsBlankLine(const char* data, size_t size) {
    return (size == 2 && data[0] == '\r' && data[1] == '\n') || (size == 1 && data[0] == '\n');
}

// The status code of a status line ("HTTP/1.1 404 Not Found"), 0 when it has none.
int32_t StatusOf(const std::string& line) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) return 0;
    int32_t code = 0;
    size_t digits = 0;
    // Takes at most three digits: for "HTTP/1.1 404 Not Found" the code goes 4, 40, 404, while
    // "HTTP/1.1 20" stops at two digits and gives 0.
    for (size_t at = space + 1; at < line.size() && digits < 3 && std::isdigit(static_cast<unsigned char>(line[at]));
         ++at, ++digits)
        code = code * 10 + (line[at] - '0');
    return digits == 3 ? code : 0;
}

// The first Content-Length of a header block: its number, -1 when there is none or it is not a
// number, and -2 when it has more digits than any length the cap allows.
int64_t ContentLengthOf(const std::string& block) {
    size_t line = 0;
    while (line < block.size()) {
        size_t end = block.find('\n', line);
        if (end == std::string::npos) end = block.size();
        if (StartsWithNoCase(block, line, "content-length:")) {
            size_t at = line + std::strlen("content-length:");
            while (at < end && (block[at] == ' ' || block[at] == '\t')) ++at;
            int64_t value = 0;
            size_t digits = 0;
            for (; at < end && std::isdigit(static_cast<unsigned char>(block[at])); ++at, ++digits) {
                // Refusing a sixteenth digit keeps the value below 10^15, so the multiplication
                // cannot overflow.
                if (digits >= 15) return -2;
                value = value * 10 + (block[at] - '0');
            }
            return digits > 0 ? value : -1;
        }
        line = end + 1;
    }
    return -1;
}

// Grows the record's data block to at least `needed` bytes: by half of its size at a time, or
// straight to `needed` when `exact`. False when the memory cannot be had: the block and its
// size are then left as they were.
bool GrowBlock(HTTP_REQ_CONTEXT_CURL* record, int64_t needed, bool exact) {
    // Sizes 0 and 1 grow by one because times 3 / 2 leaves them unchanged and the loop would not
    // end. From 1000 bytes, a need of 1700 goes through 1500 to 2250.
    int64_t size = record->bufferSize > 0 ? record->bufferSize : 0;
    if (size >= needed) return true;
    if (exact) {
        size = needed;
    } else {
        while (size < needed) size = size < 2 ? size + 1 : size * 3 / 2;
    }
    auto* grown =
        static_cast<uint8_t*>(record->buffer != nullptr ? MEM_REALLOC(record->buffer, static_cast<size_t>(size))
                                                        : MEM_ALLOC(static_cast<size_t>(size)));
    // The new pointer is kept apart until it is known to be good, so a failure does not overwrite
    // record->buffer.
    if (grown == nullptr) return false;
    record->buffer = grown;
    record->bufferSize = static_cast<int32_t>(size);
    return true;
}

// The failure of a block that cannot grow to `needed` bytes.
void FailForMemory(HttpResponseReader& reader, int64_t needed) {
    char message[128];
    std::snprintf(message, sizeof message, "out of memory for an answer of %lld bytes", static_cast<long long>(needed));
    reader.Fail("InternetReadFile", message);
}

} // namespace

HttpResponseReader::HttpResponseReader(HTTP_REQ_CONTEXT_CURL* record, int64_t cap, bool head_only, int64_t (*clock)())
    : m_record(record), m_cap(cap), m_headOnly(head_only), m_clock(clock) {
    Touch();
}

void HttpResponseReader::Touch() {
    if (m_clock != nullptr) m_lastActivity = m_clock();
}

bool HttpResponseReader::Failed() const {
    return m_record->Failed();
}

void HttpResponseReader::Fail(const char* operation, const char* message) {
    m_record->SetError(operation, message);
}

size_t HttpResponseReader::OnHeaderLine(const char* data, size_t size) {
    Touch();
    if (Failed()) return 0;
    // Lines after the final block are trailers of a chunked body: not kept.
    if (m_headersDone || data == nullptr) return size;
    const std::string line(data, size);
    if (line.compare(0, 5, "HTTP/") == 0) {
        m_block = line;
        m_blockStatus = StatusOf(line);
        m_blockLines = 0;
        m_blockHasLocation = false;
        return size;
    }
    if (IsBlankLine(data, size)) {
        // A 301 with a Location is dropped and the 200 that follows is kept. A 3xx without a
        // Location is the final answer, since there is nowhere to go on to.
        const bool interim = m_blockStatus >= 100 && m_blockStatus < 200;
        const bool followed = m_blockStatus >= 300 && m_blockStatus < 400 && m_blockHasLocation;
        if (interim || followed) {
            m_block.clear();
            m_blockStatus = 0;
            m_blockLines = 0;
            m_blockHasLocation = false;
            return size;
        }
        FinishHeaders();
        return Failed() ? 0 : size;
    }
    if (m_block.size() + size > HTTP_MAX_HEADER_BLOCK || ++m_blockLines > HTTP_MAX_HEADER_LINES) {
        Fail("InternetReadFile", "the answer's headers are too large");
        return 0;
    }
    if (StartsWithNoCase(line, 0, "location:")) m_blockHasLocation = true;
    m_block += line;
    return size;
}

void HttpResponseReader::FinishHeaders() {
    // Set before anything can fail, so that the headers are finished at most once.
    m_headersDone = true;
    m_record->httpStatus = m_blockStatus;
    m_record->ParseResponseHeaders(m_block.c_str());
    const int64_t length = ContentLengthOf(m_block);
    // -2 needs its own test, or it would pass for a missing length further down.
    if (length == -2 || length > m_cap) {
        char message[128];
        std::snprintf(message, sizeof message, "the answer announces a body larger than %lld bytes",
                      static_cast<long long>(m_cap));
        Fail("InternetReadFile", message);
        return;
    }
    m_record->status = ASYNC_STATUS_PROGRESS;
    if (length < 0) return;
    m_record->contentLength = static_cast<int32_t>(length);
    // An announced 1000 bytes gives a block of exactly 1001, so a body of that length needs no
    // more growth. An answer to HEAD may state a length but brings no body, so it gets no block.
    if (!m_headOnly && !GrowBlock(m_record, length + 1, true)) FailForMemory(*this, length + 1);
}

size_t HttpResponseReader::OnBody(const char* data, size_t size) {
    Touch();
    if (Failed()) return 0;
    // Body bytes can come before a blank line closed a final block; the headers are then finished
    // from what m_block holds, which can itself fail.
    if (!m_headersDone) FinishHeaders();
    if (Failed()) return 0;
    if (size == 0 || data == nullptr) return size;
    const int64_t received = m_record->received.load();
    // A body of exactly the cap passes: with a cap of 100 and 90 bytes received, a piece of 10 is
    // taken and one of 11 fails.
    if (received + static_cast<int64_t>(size) > m_cap) {
        char message[128];
        std::snprintf(message, sizeof message, "the answer's body is larger than %lld bytes",
                      static_cast<long long>(m_cap));
        Fail("InternetReadFile", message);
        return 0;
    }
    if (!GrowBlock(m_record, received + static_cast<int64_t>(size), false)) {
        FailForMemory(*this, received + static_cast<int64_t>(size));
        return 0;
    }
    std::memcpy(m_record->buffer + received, data, size);
    // Raised only after the copy, so the count does not cover bytes that are not yet in the block.
    m_record->received = static_cast<int32_t>(received + static_cast<int64_t>(size));
    return size;
}

size_t Http_HeaderCallback(char* data, size_t size, size_t count, void* user) {
    return static_cast<HttpResponseReader*>(user)->OnHeaderLine(data, size * count);
}

size_t Http_BodyCallback(char* data, size_t size, size_t count, void* user) {
    return static_cast<HttpResponseReader*>(user)->OnBody(data, size * count);
}
