// A socket destroyed while bytes still wait to be sent: its connection lingers, unseen by scripts,
// sending them on in the network step; it is closed once they are out, when the peer takes no byte
// for the idle limit, when the connection fails, or as the network closes after one last attempt.
#include "net/Net_StreamPeers.h"

#include "net/Net_Linger.h"

#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>

namespace NetLingerTest {

using namespace net_test;

constexpr size_t kFrameSize = 200000;
constexpr int64_t kIdleLimit = static_cast<int64_t>(NET_LINGER_IDLE_MS) * 1000; // on the network clock

// Bytes in the operating system's send queue of the handle: not yet taken by the peer, or (with
// SIOCOUTQNSD) not yet even sent.
int KernelQueued(int handle, unsigned long which = SIOCOUTQ) {
    int queued = 0;
    return ioctl(handle, which, &queued) == 0 ? queued : -1;
}

class NetLinger : public StreamPeerFixture {
protected:
    void TearDown() override {
        Net_SetLingerCapacity(0);
        StreamPeerFixture::TearDown();
    }

    // Frames the peer does not read until bytes wait in the socket's queue, and a few more; then
    // the script destroys the socket. The bytes that waited.
    int64_t SendAndDestroy(StreamLink& link) {
        SendUntilQueued(link, kFrameSize);
        for (int i = 0; i < 4; ++i) SendFrame(link, Pattern(kFrameSize, 100 + i));
        const int64_t waiting = Socket(link)->QueuedBytes();
        Network_DestroySocket(link.slot);
        EXPECT_FALSE(Net_Slot(link.slot)->used) << "the slot is free at once";
        return waiting;
    }

    // Nothing lingers any more, nothing is held for it, and the console tells why.
    void ExpectAllDroppedWithLine(const std::string& line) {
        EXPECT_EQ(Net_LingeringCount(), 0);
        EXPECT_EQ(Net_LingeringBytes(), 0);
        EXPECT_NE(consoles.debug.text.find(line), std::string::npos) << consoles.debug.text;
    }

    // The peer leaves the test: it closes its end now.
    void ClosePeer(StreamLink& link) {
        std::erase(handles, link.peer);
        close(link.peer);
    }
};

TEST_F(NetLinger, EveryFrameQueuedBeforeTheDestroyArrivesWholeAndInOrderThenTheEnd) {
    for (const Sender sender : {Sender::PlainSocket, Sender::ServerClient}) {
        SCOPED_TRACE(SenderName(sender));
        Net_ResetTable();
        world.events.clear();
        StreamLink link = Open(sender);
        const int64_t waiting = SendAndDestroy(link);
        EXPECT_EQ(Net_LingeringCount(), 1);
        EXPECT_EQ(Net_LingeringBytes(), waiting);

        ReadWhileStepping(link);
        EXPECT_TRUE(link.received == link.expected) << FirstDifference(link.received, link.expected);
        EXPECT_EQ(link.end, PeerEnd::Closed) << "the end of the stream after the last frame, not a reset";
        EXPECT_EQ(Net_LingeringCount(), 0);
        EXPECT_EQ(Net_LingeringBytes(), 0);
        EXPECT_TRUE(EventsOfType(NET_EVENT_DATA).empty());
        EXPECT_TRUE(EventsOfType(NET_EVENT_DISCONNECT).empty()) << "a destroyed client raises no disconnect";
    }
}

TEST_F(NetLinger, TheSlotServesANewSocketAtOnceAndTheLingeringConnectionRaisesNoEvent) {
    StreamLink old = Open(Sender::PlainSocket);
    SendAndDestroy(old);
    ASSERT_EQ(Net_LingeringCount(), 1);

    StreamLink fresh = Open(Sender::PlainSocket);
    EXPECT_EQ(fresh.slot, old.slot);
    // What the old peer sends now reaches no one, least of all the socket that took its slot.
    SendBytes(old.peer, Frame("to a destroyed socket"));
    ASSERT_EQ(SendFrame(fresh, "fresh"), 17);
    ReadWhileStepping(old);
    ReadWhileStepping(fresh, fresh.expected.size());

    EXPECT_TRUE(old.received == old.expected) << FirstDifference(old.received, old.expected);
    EXPECT_EQ(old.end, PeerEnd::Closed);
    EXPECT_TRUE(fresh.received == fresh.expected) << FirstDifference(fresh.received, fresh.expected);
    SendBytes(fresh.peer, Frame("reply"));
    ASSERT_TRUE(ProcessUntil([this] { return !EventsOfType(NET_EVENT_DATA).empty(); }));
    Network_Process();
    const std::vector<SeenEvent> data = EventsOfType(NET_EVENT_DATA);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].Number("id"), fresh.slot);
    EXPECT_EQ(data[0].Text(), "reply");
}

TEST_F(NetLinger, APeerThatTakesNoByteIsDroppedOnceTheIdleLimitHasPassedAndItsBytesAreFreed) {
    StreamLink link = Open(Sender::PlainSocket);
    const int64_t waiting = SendAndDestroy(link);
    for (int step = 0; step < 3; ++step) Network_Process();
    ASSERT_EQ(Net_LingeringCount(), 1);
    EXPECT_GT(Net_LingeringBytes(), 0);
    EXPECT_LE(Net_LingeringBytes(), waiting);

    world.now += kIdleLimit;
    Network_Process();
    EXPECT_EQ(Net_LingeringCount(), 1) << "the limit itself has not passed";
    world.now += 1;
    Network_Process();
    ExpectAllDroppedWithLine("took no byte for 5000 ms after its socket was destroyed");

    // The peer finds whole frames in order as far as they got, then the end.
    ReadWhileStepping(link);
    EXPECT_LT(link.received.size(), link.expected.size());
    EXPECT_TRUE(IsPrefix(link.received, link.expected)) << FirstDifference(link.received, link.expected);
    EXPECT_EQ(link.end, PeerEnd::Closed);
}

TEST_F(NetLinger, EveryByteThePeerTakesStartsTheIdleLimitOver) {
    StreamLink link = Open(Sender::PlainSocket);
    SendAndDestroy(link);
    Network_Process();
    ASSERT_EQ(Net_LingeringCount(), 1);

    // Just before the limit the peer reads, and the next steps send on.
    world.now += kIdleLimit - 1;
    const int64_t before = Net_LingeringBytes();
    int idle = 0;
    while (Net_LingeringBytes() == before && idle < 1000) {
        pollfd waiting{link.peer, POLLIN, 0};
        poll(&waiting, 1, 10);
        idle = ReadPiece(link) ? 0 : idle + 1;
        Network_Process();
    }
    ASSERT_LT(Net_LingeringBytes(), before);

    world.now += 2; // past the limit counted from the destroy, not from the last byte taken
    Network_Process();
    ASSERT_EQ(Net_LingeringCount(), 1);
    world.now += kIdleLimit + 1;
    Network_Process();
    EXPECT_EQ(Net_LingeringCount(), 0);
}

TEST_F(NetLinger, APeerThatClosesEndsTheLingeringWithoutWaitingForTheLimit) {
    StreamLink link = Open(Sender::PlainSocket);
    SendAndDestroy(link);
    ASSERT_EQ(Net_LingeringCount(), 1);
    // Closing with our bytes unread resets the connection.
    ClosePeer(link);
    ASSERT_TRUE(ProcessUntil([] { return Net_LingeringCount() == 0; }));
    ExpectAllDroppedWithLine("failed after its socket was destroyed");
}

TEST_F(NetLinger, AHardClosedSocketDropsWhatWaitsAndResetsTheConnection) {
    StreamLink link = Open(Sender::PlainSocket);
    ASSERT_EQ(Network_SetConfig(4, link.slot), 0);
    SendAndDestroy(link);
    EXPECT_EQ(Net_LingeringCount(), 0);
    ReadWhileStepping(link);
    EXPECT_EQ(link.end, PeerEnd::Reset);
    EXPECT_LT(link.received.size(), link.expected.size());
}

TEST_F(NetLinger, AClientOfADestroyedServerSendsOnAndLingersWhenDestroyedInTurn) {
    StreamLink link = Open(Sender::ServerClient);
    SendUntilQueued(link, kFrameSize);
    for (int i = 0; i < 4; ++i) SendFrame(link, Pattern(kFrameSize, 100 + i));
    Network_DestroySocket(link.server);
    ASSERT_TRUE(Net_Slot(link.slot)->used);
    EXPECT_FALSE(Net_Slot(link.slot)->accepted);
    // The client, a plain socket now, goes on sending in the steps.
    ReadWhileStepping(link, link.expected.size() / 2);
    ASSERT_GT(Socket(link)->QueuedBytes(), 0);
    Network_DestroySocket(link.slot);
    EXPECT_EQ(Net_LingeringCount(), 1);

    ReadWhileStepping(link);
    EXPECT_TRUE(link.received == link.expected) << FirstDifference(link.received, link.expected);
    EXPECT_EQ(link.end, PeerEnd::Closed);
    EXPECT_TRUE(EventsOfType(NET_EVENT_DISCONNECT).empty());
}

TEST_F(NetLinger, ASocketWithNothingQueuedThatThePeerSentToStillDeliversWhatTheSystemHolds) {
    StreamLink link = Open(Sender::PlainSocket);
    const int handle = Socket(link)->handle;
    // Small frames until the peer's window is shut and the system holds the rest, none of it in
    // the socket's own queue.
    for (int i = 0; i < 10000 && KernelQueued(handle, SIOCOUTQNSD) < 4096 && Socket(link)->QueuedBytes() == 0; ++i)
        ASSERT_EQ(SendFrame(link, Pattern(1000, i)), 1012);
    ASSERT_GE(KernelQueued(handle, SIOCOUTQNSD), 4096);
    ASSERT_EQ(Socket(link)->QueuedBytes(), 0);
    // Bytes from the peer that the script never reads.
    SendBytes(link.peer, Frame("unread"));
    pollfd arrived{handle, POLLIN, 0};
    ASSERT_EQ(poll(&arrived, 1, 10000), 1);

    Network_DestroySocket(link.slot);
    EXPECT_EQ(Net_LingeringCount(), 0);
    ReadWhileStepping(link);
    EXPECT_TRUE(link.received == link.expected) << FirstDifference(link.received, link.expected);
    EXPECT_EQ(link.end, PeerEnd::Closed) << "the end of the stream, not a reset";
    EXPECT_TRUE(EventsOfType(NET_EVENT_DATA).empty());
}

TEST_F(NetLinger, AsTheNetworkClosesOneLastAttemptSendsWhatTheSocketTakesAndTheRestIsDropped) {
    StreamLink link = Open(Sender::PlainSocket);
    const int handle = Socket(link)->handle;
    SendAndDestroy(link);
    ASSERT_EQ(Net_LingeringCount(), 1);
    // The peer takes everything the operating system holds, with no step to send more.
    int idle = 0;
    while ((KernelQueued(handle) != 0 || !NothingWaiting(link.peer)) && idle < 1000) {
        pollfd waiting{link.peer, POLLIN, 0};
        poll(&waiting, 1, 10);
        idle = ReadPiece(link) ? 0 : idle + 1;
    }
    ASSERT_EQ(KernelQueued(handle), 0);
    const size_t beforeClose = link.received.size();
    ASSERT_GT(Net_LingeringBytes(), 0);

    Network_DestroyAllSockets();
    ExpectAllDroppedWithLine("still to be sent to 127.0.0.1 as the network closes");
    ReadWhileStepping(link);
    EXPECT_GT(link.received.size(), beforeClose) << "the last attempt sent more";
    EXPECT_LT(link.received.size(), link.expected.size());
    EXPECT_TRUE(IsPrefix(link.received, link.expected)) << FirstDifference(link.received, link.expected);
    EXPECT_EQ(link.end, PeerEnd::Closed);
}

TEST_F(NetLinger, OneMoreThanMayLingerIsClosedAtOnceWithALine) {
    Net_SetLingerCapacity(1);
    StreamLink first = Open(Sender::PlainSocket);
    StreamLink second = Open(Sender::PlainSocket);
    SendAndDestroy(first);
    SendAndDestroy(second);
    EXPECT_EQ(Net_LingeringCount(), 1);
    EXPECT_NE(consoles.debug.text.find("1 destroyed sockets are still sending, dropping the"), std::string::npos)
        << consoles.debug.text;

    ReadWhileStepping(second);
    EXPECT_LT(second.received.size(), second.expected.size());
    EXPECT_TRUE(IsPrefix(second.received, second.expected));
    ReadWhileStepping(first);
    EXPECT_TRUE(first.received == first.expected) << FirstDifference(first.received, first.expected);
}

} // namespace NetLingerTest
