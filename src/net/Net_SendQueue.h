// What a stream socket was given to send but the operating system did not take yet: each send's
// remaining bytes, whole and in order, handed on as far as the socket takes them without waiting.
// A socket's sends keep one (Net_Socket.h); a destroyed socket's lingering close takes it over
// (Net_Linger.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

enum class NetFlush {
    Done,    // nothing waits any more
    Waiting, // the socket takes no more now; bytes still wait
    Failed,  // the connection failed (errno is the last error): what waits can never arrive
};

class NetSendQueue {
public:
    // Keeps the bytes of `head` then `body` that lie past the first `taken` of them.
    void Keep(const uint8_t* head, int32_t headLength, const uint8_t* body, int32_t bodyLength, int64_t taken);
    // Hands what waits to the stream socket as far as it takes it now.
    NetFlush Flush(int handle);
    // Moves every waiting byte into `other` (which must be empty), leaving this queue empty.
    void MoveTo(NetSendQueue& other);
    void Clear();
    int64_t Bytes() const { return m_bytes; }

private:
    std::deque<std::vector<uint8_t>> m_entries;
    size_t m_offset = 0; // bytes of the first entry already sent
    int64_t m_bytes = 0;
};
