// Sending to a peer that reads slowly or not at all: sends return at once with the whole
// packet's count, what the socket does not take waits in its queue and goes on in the network
// step, later sends go behind it so every frame arrives whole and in order, and a peer that lets
// the queue fill is closed (a server's client with its disconnect event).
#include "net/Net_StreamPeers.h"

#include <gtest/gtest.h>

namespace NetSendQueueTest {

using namespace net_test;

using NetSendQueue = StreamPeerFixture;

TEST_F(NetSendQueue, SendsToAPeerThatDoesNotReadReturnAtOnceAndEveryFrameArrivesWholeInOrder) {
    for (const Sender sender : {Sender::ServerClient, Sender::PlainSocket}) {
        SCOPED_TRACE(SenderName(sender));
        Net_ResetTable();
        world.events.clear();
        StreamLink link = Open(sender);
        constexpr size_t kSize = 200000;
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(SendFrame(link, Pattern(kSize, i)), static_cast<int32_t>(kSize + 12)) << i;
        // Each returned with its whole count while most of the bytes still wait for the peer.
        EXPECT_GT(Socket(link)->QueuedBytes(), static_cast<int64_t>(kSize));

        // The peer reads half; sends made while bytes still wait go behind them.
        ReadWhileStepping(link, link.expected.size() / 2);
        ASSERT_GT(Socket(link)->QueuedBytes(), 0);
        for (int i = 12; i < 15; ++i)
            ASSERT_EQ(SendFrame(link, Pattern(kSize, i)), static_cast<int32_t>(kSize + 12)) << i;
        ReadWhileStepping(link, link.expected.size());
        EXPECT_TRUE(link.received == link.expected) << FirstDifference(link.received, link.expected);
        EXPECT_EQ(Socket(link)->QueuedBytes(), 0);
        EXPECT_TRUE(NothingWaiting(link.peer));
        EXPECT_TRUE(EventsOfType(NET_EVENT_DISCONNECT).empty());
    }
}

TEST_F(NetSendQueue, APeerThatLetsTheQueueFillIsClosedAndWhatItGotIsWholeFramesInOrder) {
    for (const Sender sender : {Sender::ServerClient, Sender::PlainSocket}) {
        SCOPED_TRACE(SenderName(sender));
        Net_ResetTable();
        world.events.clear();
        consoles.debug.text.clear();
        StreamLink link = Open(sender);
        const int32_t slot = link.slot;
        const std::string payload = Pattern(1 << 20, 5);
        const int32_t frameSize = static_cast<int32_t>(payload.size()) + 12;
        int sent = 0;
        int64_t waitingBefore = 0;
        for (;;) {
            waitingBefore = Socket(link)->QueuedBytes();
            const int32_t result = SendFrame(link, payload);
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
        const std::vector<uint8_t> got = ReadBytes(link.peer, link.expected.size());
        ASSERT_LT(got.size(), link.expected.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), link.expected.begin())) << FirstDifference(got, link.expected);
        EXPECT_TRUE(ReadBytes(link.peer, 1).empty());
    }
}

TEST_F(NetSendQueue, APacketLargerThanTheQueuesLimitIsTakenWholeWhenNothingWaits) {
    StreamLink link = Open(Sender::PlainSocket);
    const std::string payload = Pattern(static_cast<size_t>(NET_SEND_QUEUE_LIMIT) + (1 << 20), 9);
    ASSERT_EQ(SendFrame(link, payload), static_cast<int32_t>(payload.size() + 12));
    EXPECT_GT(Socket(link)->QueuedBytes(), NET_SEND_QUEUE_LIMIT);
    ReadWhileStepping(link, link.expected.size());
    EXPECT_TRUE(link.received == link.expected) << FirstDifference(link.received, link.expected);
    EXPECT_EQ(Socket(link)->QueuedBytes(), 0);
}

} // namespace NetSendQueueTest
