// Reliable datagrams with the network clock driven by hand: the header and its CRC, what the
// filter drops, duplicates, acknowledgements (partial, batched, flushed early), resends, and the
// peers and pending packets of a destroyed socket.
#include "net/Net_TestSupport.h"

#include "core/Support_Crc32.h"
#include "net/Net_Functions.h"
#include "net/Net_Socket.h"

#include <gtest/gtest.h>

namespace NetReliableTest {

using namespace net_test;

// The buffer is sized before framing because Rely_Frame writes the header and the payload copy
// into memory its caller provides. The first header word is the CRC of what follows it, then come
// the kind and the id, so "hello" makes a datagram of 12 + 5 = 17 bytes.
std::vector<uint8_t> Datagram(uint32_t kind, uint32_t id, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> bytes(payload.size() + RELY_HEADER);
    Rely_Frame(kind, id, payload.data(), static_cast<int32_t>(payload.size()), bytes.data());
    return bytes;
}

// Reads the words after the header as ids without checking the kind or the CRC, so callers
// establish those themselves. A 24-byte datagram gives the words at 12, 16 and 20; a trailing part
// of a word is ignored, and a datagram with no payload gives an empty list.
std::vector<uint32_t> IdsOf(const std::vector<uint8_t>& datagram) {
    std::vector<uint32_t> ids;
    for (size_t at = RELY_HEADER; at + 4 <= datagram.size(); at += 4) ids.push_back(Net_ReadWord(datagram.data() + at));
    return ids;
}

class NetReliable : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        peer = BindUdp();
        slot = Network_CreateSocketExt(1, 0);
        // A fatal failure here ends SetUp and keeps the test body from running, so a negative slot
        // is never looked up below.
        ASSERT_GE(slot, 0);
        Network_SetConfig(2, slot);
        port = Net_SlotSocket(slot)->LocalPort();
    }
    void TearDown() override {
        close(peer);
        NetFixture::TearDown();
    }
    std::vector<std::string> DataTexts() const {
        std::vector<std::string> texts;
        for (const SeenEvent& event : EventsOfType(NET_EVENT_DATA)) texts.push_back(event.Text());
        return texts;
    }
    // Sends `count` reliable packets from the slot to the peer and takes them off the peer's queue.
    void SendToPeer(int count) {
        // Each packet is 12 header bytes plus the one of "p". Reading it at once leaves the peer's
        // queue empty, which later NothingWaiting checks depend on. The peer never answers, so the
        // packets stay pending, with ids from 1 in a fresh test.
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(Network_SendUdp(slot, "127.0.0.1", LocalPort(peer), TextBuffer("p"), 1, false), 1);
            EXPECT_EQ(ReadDatagram(peer).size(), 13u);
        }
    }

    int peer = -1;
    int32_t slot = -1;
    int port = -1;
};

TEST(NetReliableCrc, TheChecksumIsTheRunnersCrcOfTheBytesAfterIt) {
    // This is the bitwise complement of the usual CRC-32 check value 0xCBF43926: the final
    // inversion is left out. A standard CRC-32 routine put in its place would not match.
    EXPECT_EQ(CRC32_Buffer("123456789", 9), 0x340BC6D9u);
    const std::vector<uint8_t> datagram = Datagram(RELY_KIND_DATA, 9, Bytes("123456789"));
    EXPECT_EQ(Net_ReadWord(datagram.data()), CRC32_Buffer(datagram.data() + 4, datagram.size() - 4));
    EXPECT_EQ(Net_ReadWord(datagram.data() + 4), RELY_KIND_DATA);
    EXPECT_EQ(Net_ReadWord(datagram.data() + 8), 9u);
}

TEST_F(NetReliable, SentPacketsCarryTheHeaderAndIdsFromOne) {
    EXPECT_EQ(Network_SendUdp(slot, "127.0.0.1", LocalPort(peer), TextBuffer("hello"), 5, false), 5);
    const std::vector<uint8_t> got = ReadDatagram(peer);
    EXPECT_EQ(got, Datagram(RELY_KIND_DATA, 1, Bytes("hello")));
    EXPECT_EQ(Rely_PendingCount(), 1);
    // Raw sends are never reliable.
    EXPECT_EQ(Network_SendUdp(slot, "127.0.0.1", LocalPort(peer), TextBuffer("raw"), 3, true), 3);
    EXPECT_EQ(ReadDatagram(peer), Bytes("raw"));
    // The raw send used up no id: "hello" took 1 and the next reliable packet still gets 2.
    EXPECT_EQ(Rely_NextId(), 2u);
}

TEST_F(NetReliable, TheFilterDropsWhatIsShortCorruptOrOfUnknownKind) {
    std::vector<uint8_t> corrupt = Datagram(RELY_KIND_DATA, 3, Bytes("data"));
    // One payload bit changes after the CRC was computed, so the length and kind stay valid and
    // only the checksum can reject it.
    corrupt.back() ^= 0x01;
    std::vector<uint8_t> shortData = Datagram(RELY_KIND_DATA, 4, {});
    // Ten bytes hold the CRC, the kind and half of the id. The CRC is computed again over the 6
    // bytes left after it, so the length is the only reason to drop the packet.
    shortData.resize(10);
    Net_WriteWord(shortData.data(), CRC32_Buffer(shortData.data() + 4, 6));
    const struct {
        std::vector<uint8_t> bytes;
        const char* line;
    } cases[] = {
        {corrupt, "RELY: crc on incoming packet from 127.0.0.1:%d does not match, discarding!\n"},
        {Bytes("tiny"), "RELY: short packet from 127.0.0.1:%d, discarding!\n"},
        {{}, "RELY: short packet from 127.0.0.1:%d, discarding!\n"},
        {shortData, "RELY: short packet from 127.0.0.1:%d, discarding!\n"},
        {Datagram(7, 5, Bytes("x")), "RELY: malformed packet from 127.0.0.1:%d (unknown type).  discarding!\n"},
    };
    for (const auto& c : cases) {
        consoles.debug.text.clear();
        // -1 means dropped, while an accepted packet returns the offset of its payload. The empty
        // case may pass a null pointer with length 0, so the length has to be tested before any
        // byte is read.
        EXPECT_EQ(Rely_Filter(slot, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), "127.0.0.1", 4000), -1);
        char line[160];
        std::snprintf(line, sizeof line, c.line, 4000);
        EXPECT_EQ(consoles.debug.text, line);
    }
    // Through a socket: nothing of them is delivered; a plain (kind 0) datagram is, from byte 8.
    for (const auto& c : cases) SendDatagram(peer, port, c.bytes);
    // The leading 0 holds the place of the CRC, which can be written only once the payload is
    // appended.
    std::vector<uint8_t> plain = Words({0, RELY_KIND_PLAIN});
    plain.insert(plain.end(), {'o', 'k'});
    Net_WriteWord(plain.data(), CRC32_Buffer(plain.data() + 4, plain.size() - 4));
    SendDatagram(peer, port, plain);
    ProcessUntil([this] { return !DataTexts().empty(); });
    EXPECT_EQ(DataTexts(), (std::vector<std::string>{"ok"}));
}

TEST_F(NetReliable, ADuplicateRaisesOneEvent) {
    const std::vector<uint8_t> packet = Datagram(RELY_KIND_DATA, 5, Bytes("once"));
    SendDatagram(peer, port, packet);
    SendDatagram(peer, port, packet);
    // Waits for the log line, not for an event: the first copy alone would satisfy a wait for the
    // event and end the test before the duplicate was read.
    ProcessUntil([this] { return consoles.debug.text.find("Already received") != std::string::npos; });
    EXPECT_EQ(DataTexts(), (std::vector<std::string>{"once"}));
    EXPECT_NE(
        consoles.debug.text.find("Already received packet 5 from 127.0.0.1:" + std::to_string(LocalPort(peer)) + "\n"),
        std::string::npos);
}

TEST_F(NetReliable, AnAcknowledgementOfFiveAndSevenLeavesSix) {
    SendToPeer(8);
    // The payload lists the acknowledged ids, while 100 is the acknowledgement's own id. Of the
    // eight pending packets two go, which leaves six.
    SendDatagram(peer, port, Datagram(RELY_KIND_ACK, 100, Words({5, 7})));
    ProcessUntil([] { return !Rely_IsPending(7); });
    EXPECT_FALSE(Rely_IsPending(5));
    EXPECT_TRUE(Rely_IsPending(6));
    EXPECT_EQ(Rely_PendingCount(), 6);
    EXPECT_TRUE(EventsOfType(NET_EVENT_DATA).empty()) << "an acknowledgement delivers nothing";
}

TEST_F(NetReliable, AnUnacknowledgedPacketIsSentAgainWhenMoreThanThreeSecondsPass) {
    SendToPeer(1);
    const std::vector<uint8_t> original = Datagram(RELY_KIND_DATA, 1, Bytes("p"));
    // The clock counts microseconds and the packet was sent at 0. A resend needs strictly more
    // than 3000000 to have passed, so this step sends nothing and the next microsecond does.
    world.now = 3000000;
    Network_Process();
    EXPECT_TRUE(NothingWaiting(peer)) << "not after exactly three seconds";
    world.now = 3000001;
    Network_Process();
    EXPECT_EQ(ReadDatagram(peer), original);
    Network_Process();
    EXPECT_TRUE(NothingWaiting(peer)) << "once per three seconds";
    // The wait restarts at each resend: 3000001 + 3000000 = 6000001 is still too early, and
    // 6000002 is the first moment that sends again. The bytes are the same, id included, so the
    // receiver can recognise a repeat.
    world.now = 6000002;
    Network_Process();
    EXPECT_EQ(ReadDatagram(peer), original);
    EXPECT_EQ(Rely_PendingCount(), 1);
}

TEST_F(NetReliable, ThreePacketsInASecondGetOneAcknowledgementOldestFirst) {
    for (uint32_t id : {10u, 11u, 12u}) SendDatagram(peer, port, Datagram(RELY_KIND_DATA, id, Bytes("d")));
    ProcessUntil([this] { return DataTexts().size() == 3; });
    world.now = 1000000;
    Network_Process();
    EXPECT_TRUE(NothingWaiting(peer)) << "not after exactly one second";
    world.now = 1000001;
    Network_Process();
    const std::vector<uint8_t> ack = ReadDatagram(peer);
    ASSERT_GE(ack.size(), 12u);
    EXPECT_EQ(Net_ReadWord(ack.data() + 4), RELY_KIND_ACK);
    EXPECT_EQ(IdsOf(ack), (std::vector<uint32_t>{10, 11, 12}));
    EXPECT_TRUE(Rely_IsPending(Net_ReadWord(ack.data() + 8))) << "acknowledgements are reliable too";
    // 1000001 microseconds after the acknowledgement, a new batch would be due if any id had
    // arrived. The unanswered acknowledgement is itself pending but under three seconds old, so
    // its resend cannot disturb this check.
    world.now = 2000002;
    Network_Process();
    EXPECT_TRUE(NothingWaiting(peer)) << "nothing new to acknowledge";
}

TEST_F(NetReliable, AFullRingIsAcknowledgedAtOnce) {
    for (uint32_t id = 1; id <= static_cast<uint32_t>(RELY_FLUSH_AT); ++id) {
        const std::vector<uint8_t> packet = Datagram(RELY_KIND_DATA, id, Bytes("x"));
        // Calling the filter directly, with no network step and the clock still at 0, shows that
        // the filter itself sends the acknowledgement when the ring fills. The peer's real port is
        // passed so that it can be read back.
        EXPECT_EQ(Rely_Filter(slot, packet.data(), static_cast<int32_t>(packet.size()), "127.0.0.1", LocalPort(peer)),
                  RELY_HEADER);
    }
    const std::vector<uint8_t> ack = ReadDatagram(peer);
    ASSERT_EQ(IdsOf(ack).size(), static_cast<size_t>(RELY_FLUSH_AT));
    EXPECT_EQ(IdsOf(ack).front(), 1u);
    EXPECT_EQ(IdsOf(ack).back(), static_cast<uint32_t>(RELY_FLUSH_AT));
    EXPECT_EQ(world.now, 0);
}

TEST_F(NetReliable, DestroyingTheSocketDropsItsPeersAndPendingPackets) {
    SendToPeer(2);
    const std::vector<uint8_t> packet = Datagram(RELY_KIND_DATA, 1, Bytes("x"));
    Rely_Filter(slot, packet.data(), static_cast<int32_t>(packet.size()), "127.0.0.1", LocalPort(peer));
    // Sending to an address and port and receiving from the same pair leaves one peer, not two.
    EXPECT_EQ(Rely_PeerCount(), 1);
    Network_DestroySocket(slot);
    EXPECT_EQ(Rely_PendingCount(), 0);
    EXPECT_EQ(Rely_PeerCount(), 0);
    // A socket in the same slot never sends the old one's packets.
    ASSERT_EQ(Network_CreateSocketExt(1, 0), slot);
    // Ten seconds is past both the one-second acknowledgement and the three-second resend, so
    // anything left over from the old socket would go out in this step.
    world.now = 10000000;
    Network_Process();
    EXPECT_TRUE(NothingWaiting(peer));
}

TEST_F(NetReliable, PeersAreCapped) {
    const std::vector<uint8_t> packet = Datagram(RELY_KIND_DATA, 1, Bytes("x"));
    // The inclusive bound offers one peer more than the cap. Only the port differs, so each port
    // at the same address counts as its own peer, and the repeated id 1 is not a duplicate between
    // them.
    for (int i = 0; i <= RELY_MAX_PEERS; ++i)
        Rely_Filter(slot, packet.data(), static_cast<int32_t>(packet.size()), "10.0.0.1", 1000 + i);
    EXPECT_EQ(Rely_PeerCount(), RELY_MAX_PEERS);
}

} // namespace NetReliableTest
