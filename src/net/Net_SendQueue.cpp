/*
 * Holds the bytes a stream socket would not take and sends them later in their original order.
 * Keep appends an entry, Flush sends from the front one, and m_offset marks how far that entry has
 * gone, so a partial send copies nothing. m_bytes follows both.
 */
#include "net/Net_SendQueue.h"

#include "net/Net_Socket.h"

#include <cerrno>
#include <sys/socket.h>
#include <utility>

void NetSendQueue::Keep(const uint8_t* head, int32_t headLength, const uint8_t* body, int32_t bodyLength,
                        int64_t taken) {
    const int64_t total = static_cast<int64_t>(headLength) + bodyLength;
    if (taken >= total) return;
    std::vector<uint8_t> rest;
    rest.reserve(static_cast<size_t>(total - taken));
    // With a head of 12, a body of 100 and 40 taken, the head is done, intoBody is 28 and 72 bytes
    // are kept.
    if (taken < headLength) rest.insert(rest.end(), head + taken, head + headLength);
    const int64_t intoBody = taken > headLength ? taken - headLength : 0;
    if (bodyLength > intoBody) rest.insert(rest.end(), body + intoBody, body + bodyLength);
    m_bytes += static_cast<int64_t>(rest.size());
    m_entries.push_back(std::move(rest));
}

NetFlush NetSendQueue::Flush(int handle) {
    while (!m_entries.empty()) {
        const std::vector<uint8_t>& first = m_entries.front();
        const ssize_t n = send(handle, first.data() + m_offset, first.size() - m_offset, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            m_offset += static_cast<size_t>(n);
            m_bytes -= n;
            if (m_offset == first.size()) {
                m_entries.pop_front();
                m_offset = 0;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return NetFlush::Waiting;
        Net_RecordErrno();
        return NetFlush::Failed;
    }
    return NetFlush::Done;
}

void NetSendQueue::MoveTo(NetSendQueue& other) {
    other.m_entries = std::move(m_entries);
    other.m_offset = m_offset;
    other.m_bytes = m_bytes;
    // A moved-from deque has no promised content, so Clear empties it and resets the counts.
    Clear();
}

void NetSendQueue::Clear() {
    m_entries.clear();
    m_offset = 0;
    m_bytes = 0;
}
