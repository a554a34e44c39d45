// Sending to a peer that reads slowly or not at all: sends return at once with the whole
// packet's count, what the socket does not take waits in its queue and goes on in the network
// step, later sends go behind it so every frame arrives whole and in order, and a peer that lets
// the queue fill is closed (a server's client with its disconnect event).
#include "net/Net_TestSupport.h"

#include "net/Net_Functions.h"
#include "net/Net_Server.h"
#include "net/Net_Socket.h"

#include <gtest/gtest.h>

namespace NetSendQueueTest {

using namespace net_test;

// Small socket buffers on both sides, so that the kernel holds little of what is sent.
constexpr int kSmallBuffer = 16384;

std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed * 31 + i * 7 + (i >> 10));
    return bytes;
}

// Where the first difference lies, for a readable failure over megabytes.
std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected) {
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return "got " + std::to_string(got.size()) + " bytes, expected " + std::to_string(expected.size()) +
           ", first difference at " + std::to_string(at);
}

enum class Sender { ServerClient, PlainSocket };

class NetSendQueue : public NetFixture {
protected:
    void TearDown() override {
        for (int handle : handles) close(handle);
        NetFixture::TearDown();
    }

    // A connection whose far end is a test peer that reads only when told: the slot the program
    // sends from (a raw server's accepted client, or a plain socket) and the peer.
    void Open(Sender sender) {
        if (sender == Sender::ServerClient) {
            const int32_t server = Network_CreateServer(NET_KIND_TCP, 0, 4, true);
            ASSERT_GE(server, 0);
            peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &kSmallBuffer, sizeof kSmallBuffer);
            const sockaddr_in to = Loopback(Net_Slot(server)->server->Port());
            ASSERT_EQ(connect(peer, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
            handles.push_back(peer);
            ASSERT_TRUE(ProcessUntil([this] { return EventsOfType(NET_EVENT_CONNECT).size() == 1; }));
            slot = EventsOfType(NET_EVENT_CONNECT)[0].Number("socket");
        } else {
            const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &kSmallBuffer, sizeof kSmallBuffer);
            const sockaddr_in at = Loopback(0);
            bind(listener, reinterpret_cast<const sockaddr*>(&at), sizeof at);
            listen(listener, 4);
            handles.push_back(listener);
            slot = Network_CreateSocket(NET_KIND_TCP);
            ASSERT_EQ(Network_Connect(slot, "127.0.0.1", LocalPort(listener), true), 0);
            peer = AcceptTcp(listener);
            handles.push_back(peer);
            // The socket's own send time-out bounds a send that would wait for the peer, so that
            // such a send fails this test instead of hanging it.
            Network_SetTimeout(slot, 120, 120);
        }
        setsockopt(Socket()->handle, SOL_SOCKET, SO_SNDBUF, &kSmallBuffer, sizeof kSmallBuffer);
    }
    zoSocket* Socket() const { return Net_SendingSocket(slot); }

    // Sends one framed packet of the bytes and keeps what the peer is to receive.
    int32_t SendFrame(const std::string& payload) {
        const std::vector<uint8_t> frame = Frame(payload);
        expected.insert(expected.end(), frame.begin(), frame.end());
        return Network_SendStream(slot, TextBuffer(payload), static_cast<int32_t>(payload.size()), true);
    }

    // The peer reads until it has `count` bytes in all, the program running its network step
    // between reads; it gives up when a thousand steps bring nothing (a failure, not a timing).
    void ReadWhileStepping(size_t count) {
        int idle = 0;
        while (received.size() < count && idle < 1000) {
            Network_Process();
            pollfd waiting{peer, POLLIN, 0};
            poll(&waiting, 1, 10);
            uint8_t piece[65536];
            const ssize_t n = recv(peer, piece, sizeof piece, MSG_DONTWAIT);
            if (n > 0) {
                received.insert(received.end(), piece, piece + n);
                idle = 0;
            } else {
                ++idle;
            }
        }
    }

    std::vector<int> handles;
    int peer = -1;
    int32_t slot = -1;
    std::vector<uint8_t> expected;
    std::vector<uint8_t> received;
};

TEST_F(NetSendQueue, SendsToAPeerThatDoesNotReadReturnAtOnceAndEveryFrameArrivesWholeInOrder) {
    for (const Sender sender : {Sender::ServerClient, Sender::PlainSocket}) {
        SCOPED_TRACE(sender == Sender::ServerClient ? "a server's client" : "a plain socket");
        Net_ResetTable();
        world.events.clear();
        expected.clear();
        received.clear();
        Open(sender);
        constexpr size_t kSize = 200000;
        for (int i = 0; i < 12; ++i) ASSERT_EQ(SendFrame(Pattern(kSize, i)), static_cast<int32_t>(kSize + 12)) << i;
        // Each returned with its whole count while most of the bytes still wait for the peer.
        EXPECT_GT(Socket()->QueuedBytes(), static_cast<int64_t>(kSize));

        // The peer reads half; sends made while bytes still wait go behind them.
        ReadWhileStepping(expected.size() / 2);
        ASSERT_GT(Socket()->QueuedBytes(), 0);
        for (int i = 12; i < 15; ++i) ASSERT_EQ(SendFrame(Pattern(kSize, i)), static_cast<int32_t>(kSize + 12)) << i;
        ReadWhileStepping(expected.size());
        EXPECT_TRUE(received == expected) << FirstDifference(received, expected);
        EXPECT_EQ(Socket()->QueuedBytes(), 0);
        EXPECT_TRUE(NothingWaiting(peer));
        EXPECT_TRUE(EventsOfType(NET_EVENT_DISCONNECT).empty());
    }
}

TEST_F(NetSendQueue, APeerThatLetsTheQueueFillIsClosedAndWhatItGotIsWholeFramesInOrder) {
    for (const Sender sender : {Sender::ServerClient, Sender::PlainSocket}) {
        SCOPED_TRACE(sender == Sender::ServerClient ? "a server's client" : "a plain socket");
        Net_ResetTable();
        world.events.clear();
        consoles.debug.text.clear();
        expected.clear();
        received.clear();
        Open(sender);
        const std::string payload = Pattern(1 << 20, 5);
        const int32_t frameSize = static_cast<int32_t>(payload.size()) + 12;
        int sent = 0;
        int64_t waitingBefore = 0;
        for (;;) {
            waitingBefore = Socket()->QueuedBytes();
            const int32_t result = SendFrame(payload);
            if (result < 0) break;
            ASSERT_EQ(result, frameSize);
            ++sent;
            ASSERT_LT(sent, 64) << "the queue never filled";
        }
        // Only the packet that would take the queue past its limit was refused.
        EXPECT_GT(waitingBefore + frameSize, NET_SEND_QUEUE_LIMIT);
        EXPECT_GE(static_cast<int64_t>(sent) * frameSize, NET_SEND_QUEUE_LIMIT - frameSize);
        EXPECT_NE(consoles.debug.text.find("reads too little"), std::string::npos) << consoles.debug.text;
        EXPECT_NE(consoles.debug.text.find("closing the connection\n"), std::string::npos);
        Network_Process();
        if (sender == Sender::ServerClient) {
            ASSERT_EQ(EventsOfType(NET_EVENT_DISCONNECT).size(), 1u) << "its disconnect event, in the next step";
            EXPECT_EQ(EventsOfType(NET_EVENT_DISCONNECT)[0].Number("socket"), slot);
            EXPECT_FALSE(Net_Slot(slot)->used);
        } else {
            EXPECT_EQ(Net_SlotSocket(slot)->handle, -1);
            EXPECT_TRUE(world.events.empty()) << "a plain socket raises no event for its end";
        }
        // The peer finds the frames it was sent, in order, then the end of the connection.
        const std::vector<uint8_t> got = ReadBytes(peer, expected.size());
        ASSERT_LT(got.size(), expected.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin())) << FirstDifference(got, expected);
        EXPECT_TRUE(ReadBytes(peer, 1).empty());
    }
}

TEST_F(NetSendQueue, APacketLargerThanTheQueuesLimitIsTakenWholeWhenNothingWaits) {
    Open(Sender::PlainSocket);
    const std::string payload = Pattern(static_cast<size_t>(NET_SEND_QUEUE_LIMIT) + (1 << 20), 9);
    ASSERT_EQ(SendFrame(payload), static_cast<int32_t>(payload.size() + 12));
    EXPECT_GT(Socket()->QueuedBytes(), NET_SEND_QUEUE_LIMIT);
    ReadWhileStepping(expected.size());
    EXPECT_TRUE(received == expected) << FirstDifference(received, expected);
    EXPECT_EQ(Socket()->QueuedBytes(), 0);
}

} // namespace NetSendQueueTest
