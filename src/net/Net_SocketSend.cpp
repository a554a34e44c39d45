// zoSocket: sending. Streams go through the send queue so that no send waits for the peer and no
// packet is cut (see Net_Socket.h); datagrams go out at once or not at all.
#include "net/Net_Socket.h"

#include "core/Console_Output.h"
#include "net/Net_Linger.h"
#include "net/Net_Table.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// MSG_DONTWAIT makes a call return at once even if the socket itself is in blocking mode.
// MSG_NOSIGNAL turns a write to a peer that has gone into an EPIPE error; without it the SIGPIPE
// would by default end the process.
constexpr int kSendFlags = MSG_DONTWAIT | MSG_NOSIGNAL;

// Takes the handle by reference so that it is -1 afterwards: a second call does nothing, and
// Broadcast opens a new socket the next time.
void CloseBroadcast(int& handle) {
    if (handle == -1) return;
    close(handle);
    handle = -1;
}

} // namespace

// Offers head and body to the system as one gathered write and repeats until all is taken or the
// system takes no more. The result counts head and body together and may be short, even 0; -1
// means a real error, which has been recorded.
int64_t zoSocket::SendNow(const uint8_t* head, int32_t headLength, const uint8_t* body, int32_t bodyLength) {
    const int64_t total = static_cast<int64_t>(headLength) + bodyLength;
    int64_t done = 0;
    while (done < total) {
        iovec parts[2];
        int count = 0;
        // Both pieces are worked out anew from done in each round. With a head of 12 bytes, a body
        // of 100 and done at 20, the head is left out and the body goes on at offset 8 with 92
        // bytes.
        if (done < headLength)
            parts[count++] = {const_cast<uint8_t*>(head) + done, static_cast<size_t>(headLength - done)};
        const int64_t intoBody = done > headLength ? done - headLength : 0;
        if (bodyLength > intoBody)
            parts[count++] = {const_cast<uint8_t*>(body) + intoBody, static_cast<size_t>(bodyLength - intoBody)};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<size_t>(count);
        const ssize_t n = sendmsg(handle, &message, kSendFlags);
        if (n > 0) {
            done += n;
            continue;
        }
        // A signal broke in before any byte was taken, so the same range is offered again.
        if (n < 0 && errno == EINTR) continue;
        // A full system buffer is no failure: the short count tells StreamOut how much to queue.
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) break;
        Net_RecordErrno();
        return -1;
    }
    return done;
}

void zoSocket::FlushQueue() {
    // What waits on a failed connection can never arrive; its reading side sees the end.
    if (handle != -1 && m_sendQueue.Flush(handle) == NetFlush::Failed) m_sendQueue.Clear();
}

// Net_Linger takes over the handle when it returns true, so the member is set to -1 first and the
// Close below cannot close a descriptor that is still sending. Datagram sockets and hardClose go
// straight to Close.
void zoSocket::CloseAfterSending() {
    const bool stream = handle != -1 && !hardClose && !Net_IsUdpKind(type);
    if (stream && m_sendQueue.Bytes() > 0 && Net_Linger(handle, m_sendQueue, ip))
        handle = -1;
    else if (stream)
        Net_DropInput(handle); // so that the close sends what the system holds rather than a reset
    Close();
}

// Takes the whole message or fails with -1. A result equal to the total means sent or queued, not
// that the peer has received it.
int zoSocket::StreamOut(const uint8_t* head, int32_t headLength, const uint8_t* body, int32_t bodyLength) {
    if (handle == -1) {
        Net_SetLastError(NET_ERROR_NOT_SOCKET);
        return -1;
    }
    const int64_t total = static_cast<int64_t>(headLength) + bodyLength;
    // Stays 0 when older bytes wait, so the whole message lines up behind them and the stream
    // keeps its order.
    int64_t taken = 0;
    // Bytes may go straight to the socket only when nothing waits before them; what waits goes on
    // in the network step.
    if (m_sendQueue.Bytes() == 0) {
        taken = SendNow(head, headLength, body, bodyLength);
        if (taken < 0) return -1;
    }
    if (taken == total) return static_cast<int>(total);
    const int64_t left = total - taken;
    const int64_t waiting = m_sendQueue.Bytes();
    // The limit counts only when something already waits, so one message larger than the limit is
    // still queued on an empty queue. When this refuses, taken is 0 and left is the total, so no
    // part of this message has gone out.
    if (waiting > 0 && waiting + left > NET_SEND_QUEUE_LIMIT) {
        g_DebugConsole->Output("Error: %s reads too little: %lld bytes wait to be sent and %lld more would pass %lld, "
                               "closing the connection\n",
                               ip, static_cast<long long>(waiting), static_cast<long long>(left),
                               static_cast<long long>(NET_SEND_QUEUE_LIMIT));
        Close();
        // Set after Close, so that nothing recorded while closing replaces it.
        Net_SetLastError(NET_ERROR_NO_BUFFERS);
        return -1;
    }
    m_sendQueue.Keep(head, headLength, body, bodyLength, taken);
    return static_cast<int>(total);
}

int zoSocket::SendPacket(const void* data, int length) {
    if (length < 0 || (data == nullptr && length > 0)) return -1;
    // Keeps header plus payload within an int, the type in which StreamOut returns the total.
    if (length > INT32_MAX - NET_PACKET_HEADER) return -1;
    if (Net_PacketLogging()) {
        g_DebugConsole->Output("WRI : ");
        zoSocket_HexDump(g_DebugConsole, static_cast<const uint8_t*>(data), length);
    }
    // Three words at offsets 0, 4 and 8: the magic, the header's own size and the payload length.
    // The returned count includes this header.
    uint8_t header[NET_PACKET_HEADER];
    Net_WriteWord(header, NET_PACKET_MAGIC);
    Net_WriteWord(header + 4, NET_PACKET_HEADER);
    Net_WriteWord(header + 8, static_cast<uint32_t>(length));
    return StreamOut(header, NET_PACKET_HEADER, static_cast<const uint8_t*>(data), length);
}

int zoSocket::Send(const void* data, int length) {
    if (length < 0 || (data == nullptr && length > 0)) return -1;
    return StreamOut(nullptr, 0, static_cast<const uint8_t*>(data), length);
}

// Returns the bytes sent, header included when framed; -1 for bad arguments or an unresolved host,
// -2 when the system refuses, -3 when it took only part.
int zoSocket::SendTo(const char* host, int portNumber, const void* data, int length, bool framed) {
    if (length < 0 || (data == nullptr && length > 0)) return -1;
    // Header and payload share one buffer because each sendto makes one datagram.
    std::vector<uint8_t> datagram(static_cast<size_t>(length) + (framed ? NET_PACKET_HEADER : 0));
    uint8_t* payload = datagram.data();
    if (framed) {
        Net_WriteWord(payload, NET_PACKET_MAGIC);
        Net_WriteWord(payload + 4, NET_PACKET_HEADER);
        Net_WriteWord(payload + 8, static_cast<uint32_t>(length));
        payload += NET_PACKET_HEADER;
    }
    if (length > 0) std::memcpy(payload, data, static_cast<size_t>(length));
    uint32_t address = 0;
    if (!zoSocket_ResolveAddress(host, &address)) return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(portNumber));
    to.sin_addr.s_addr = htonl(address);
    const ssize_t sent =
        sendto(handle, datagram.data(), datagram.size(), kSendFlags, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0) {
        Net_RecordErrno();
        return -2;
    }
    if (static_cast<size_t>(sent) < datagram.size()) return -3;
    return static_cast<int>(sent);
}

// Opens the broadcast socket on first use and keeps it for later calls. Success is 0 here, not a
// byte count as in SendTo.
int zoSocket::Broadcast(int portNumber, const void* data, int length) {
    if (length < 0 || (data == nullptr && length > 0)) return -1;
    if (broadcastHandle == -1) {
        broadcastHandle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        if (broadcastHandle < 0) {
            Net_RecordErrno();
            broadcastHandle = -1;
            return -1;
        }
        const int on = 1;
        // Without SO_BROADCAST the system refuses to send to the broadcast address. The error is
        // recorded before the close, which could change errno.
        if (setsockopt(broadcastHandle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            Net_RecordErrno();
            CloseBroadcast(broadcastHandle);
            return -1;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(portNumber));
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    const ssize_t sent = sendto(broadcastHandle, data, static_cast<size_t>(length), kSendFlags,
                                reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0) {
        Net_RecordErrno();
        return -2;
    }
    return sent < length ? -3 : 0;
}
