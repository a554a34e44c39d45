// Shared by the tests of sending on streams: a connection whose far end is a test peer with small
// socket buffers that reads only when told, the frames sent on it and what the peer received.
#pragma once

#include "net/Net_TestSupport.h"

#include "net/Net_Functions.h"
#include "net/Net_Server.h"
#include "net/Net_Socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace net_test {

// Small socket buffers on both sides, so that the kernel holds little of what is sent.
constexpr int kSmallSocketBuffer = 16384;

inline std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed * 31 + i * 7 + (i >> 10));
    return bytes;
}

// Where the first difference lies, for a readable failure over megabytes.
inline std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected) {
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return "got " + std::to_string(got.size()) + " bytes, expected " + std::to_string(expected.size()) +
           ", first difference at " + std::to_string(at);
}

inline bool IsPrefix(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected) {
    return got.size() <= expected.size() && std::equal(got.begin(), got.end(), expected.begin());
}

enum class Sender { ServerClient, PlainSocket };

inline const char* SenderName(Sender sender) {
    return sender == Sender::ServerClient ? "a server's client" : "a plain socket";
}

// How a connection ended for the peer.
enum class PeerEnd { Open, Closed, Reset };

// One connection: the slot the program sends from, the raw server that accepted it (-1 for a plain
// socket), the peer's handle, the bytes sent and the bytes the peer received.
struct StreamLink {
    int32_t slot = -1;
    int32_t server = -1;
    int peer = -1;
    std::vector<uint8_t> expected;
    std::vector<uint8_t> received;
    PeerEnd end = PeerEnd::Open;
};

class StreamPeerFixture : public NetFixture {
protected:
    void TearDown() override {
        for (int handle : handles) close(handle);
        NetFixture::TearDown();
    }

    StreamLink Open(Sender sender) {
        StreamLink link;
        if (sender == Sender::ServerClient) {
            link.server = Network_CreateServer(NET_KIND_TCP, 0, 4, true);
            EXPECT_GE(link.server, 0);
            link.peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            setsockopt(link.peer, SOL_SOCKET, SO_RCVBUF, &kSmallSocketBuffer, sizeof kSmallSocketBuffer);
            const sockaddr_in to = Loopback(Net_Slot(link.server)->server->Port());
            EXPECT_EQ(connect(link.peer, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
            handles.push_back(link.peer);
            const size_t connects = EventsOfType(NET_EVENT_CONNECT).size();
            EXPECT_TRUE(ProcessUntil([&] { return EventsOfType(NET_EVENT_CONNECT).size() == connects + 1; }));
            link.slot = EventsOfType(NET_EVENT_CONNECT).back().Number("socket");
        } else {
            const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &kSmallSocketBuffer, sizeof kSmallSocketBuffer);
            const sockaddr_in at = Loopback(0);
            bind(listener, reinterpret_cast<const sockaddr*>(&at), sizeof at);
            listen(listener, 4);
            handles.push_back(listener);
            link.slot = Network_CreateSocket(NET_KIND_TCP);
            EXPECT_EQ(Network_Connect(link.slot, "127.0.0.1", LocalPort(listener), true), 0);
            link.peer = AcceptTcp(listener);
            handles.push_back(link.peer);
            // The socket's own send time-out bounds a send that would wait for the peer, so that
            // such a send fails the test instead of hanging it.
            Network_SetTimeout(link.slot, 120, 120);
        }
        setsockopt(Net_SendingSocket(link.slot)->handle, SOL_SOCKET, SO_SNDBUF, &kSmallSocketBuffer,
                   sizeof kSmallSocketBuffer);
        return link;
    }

    static zoSocket* Socket(const StreamLink& link) { return Net_SendingSocket(link.slot); }

    // Sends one framed packet of the bytes and keeps what the peer is to receive.
    int32_t SendFrame(StreamLink& link, const std::string& payload) {
        const std::vector<uint8_t> frame = Frame(payload);
        link.expected.insert(link.expected.end(), frame.begin(), frame.end());
        return Network_SendStream(link.slot, TextBuffer(payload), static_cast<int32_t>(payload.size()), true);
    }

    // Sends frames of the size until the socket's queue holds bytes the peer has not taken (the
    // peer does not read meanwhile); the frames sent.
    int SendUntilQueued(StreamLink& link, size_t size) {
        int frames = 0;
        while (Socket(link)->QueuedBytes() == 0 && frames < 64) {
            EXPECT_EQ(SendFrame(link, Pattern(size, frames)), static_cast<int32_t>(size + 12));
            ++frames;
        }
        EXPECT_GT(Socket(link)->QueuedBytes(), 0) << "the socket took everything";
        return frames;
    }

    // One read of what waits for the peer, without waiting; false when nothing was there.
    static bool ReadPiece(StreamLink& link) {
        if (link.end != PeerEnd::Open) return false;
        uint8_t piece[65536];
        const ssize_t n = recv(link.peer, piece, sizeof piece, MSG_DONTWAIT);
        if (n > 0) {
            link.received.insert(link.received.end(), piece, piece + n);
            return true;
        }
        if (n == 0) link.end = PeerEnd::Closed;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) link.end = PeerEnd::Reset;
        return false;
    }

    // The peer reads until it has `count` bytes in all or its connection ends (by default, until
    // it ends), the program running its network step between reads; it gives up when a thousand
    // steps bring nothing (a failure, not a timing).
    void ReadWhileStepping(StreamLink& link, size_t count = SIZE_MAX) {
        int idle = 0;
        while (link.received.size() < count && link.end == PeerEnd::Open && idle < 1000) {
            Network_Process();
            pollfd waiting{link.peer, POLLIN, 0};
            poll(&waiting, 1, 10);
            idle = ReadPiece(link) ? 0 : idle + 1;
        }
    }

    std::vector<int> handles;
};

} // namespace net_test
