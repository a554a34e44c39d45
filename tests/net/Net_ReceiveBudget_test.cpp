// What peers can make a receiving socket hold: headers that announce the largest frame reserve
// nothing, the packets arriving from all peers share one budget (a peer that would pass it is
// dropped and the others are served), and a packet that cannot be given memory closes its
// connection (or drops its datagram) instead of being copied to nowhere.
#include "net/Net_TestSupport.h"

#include "net/Net_Block.h"
#include "net/Net_Functions.h"
#include "net/Net_Server.h"
#include "net/Net_Socket.h"
#include "support/Memory_Ceiling.h"

#include <gtest/gtest.h>

#include <fstream>

namespace NetReceiveBudgetTest {

using namespace net_test;

// The resident memory of this process.
int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0;
    int64_t resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Bytes a test peer sends without waiting: as much as the connection takes each time it is pumped.
struct Outgoing {
    int handle = -1;
    std::vector<uint8_t> bytes;
    size_t sent = 0;
    bool failed = false; // the connection was closed by the other end

    bool Done() const { return failed || sent == bytes.size(); }
    void Pump() {
        while (!Done()) {
            const ssize_t n = send(handle, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            failed = true;
        }
    }
};

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 9));
    return bytes;
}

class NetReceiveBudget : public NetFixture {
protected:
    void TearDown() override {
        for (int handle : peers) close(handle);
        NetFixture::TearDown();
    }
    int32_t StartServer(bool raw) {
        const int32_t slot = Network_CreateServer(NET_KIND_TCP, 0, NET_MAX_SERVER_CLIENTS, raw);
        EXPECT_GE(slot, 0);
        port = Net_Slot(slot)->server->Port();
        return slot;
    }
    int Connect() {
        const int handle = ConnectTcp(port);
        peers.push_back(handle);
        return handle;
    }
    // The accepted clients whose reading waits for a packet of the size.
    int CountAwaiting(int32_t size) const {
        int count = 0;
        for (int32_t slot = 0; slot < NET_SOCKET_SLOTS; ++slot) {
            const NetSlot* entry = Net_Slot(slot);
            if (entry->used && entry->accepted && entry->socket != nullptr && entry->socket->expectedSize == size)
                ++count;
        }
        return count;
    }

    std::vector<int> peers;
    int port = -1;
};

TEST_F(NetReceiveBudget, HundredsOfPeersAnnouncingTheLargestFrameHoldLittleAndAClientIsStillServed) {
    const int32_t server = StartServer(false);
    const std::vector<uint8_t> header = Words({0xDEADC0DEu, 12, static_cast<uint32_t>(NET_MAX_FRAME - 12)});
    // Together they announce 19 GB; what they make the program hold stays far below one frame.
    constexpr int kPeers = 300;
    constexpr int kBatch = 10;
    constexpr int64_t kBound = 64ll * 1024 * 1024;
    const int64_t before = ResidentBytes();
    for (int done = 0; done < kPeers; done += kBatch) {
        for (int i = 0; i < kBatch; ++i) {
            const int handle = Connect();
            ASSERT_GE(handle, 0);
            // They do not answer the greeting; every third sends a few bytes of its packet too.
            SendBytes(handle, (done + i) % 3 == 0 ? Join(header, Bytes("a few bytes")) : header);
            // Accepted at once: the server's listening queue is short.
            Network_Process();
        }
        ASSERT_TRUE(ProcessUntil([&] { return CountAwaiting(NET_MAX_FRAME) == done + kBatch; }));
        ASSERT_LT(ResidentBytes() - before, kBound) << "after " << done + kBatch << " peers";
    }
    EXPECT_EQ(Net_PendingBytes(), 0) << "no block grew for bytes that never came";
    EXPECT_EQ(Net_Slot(server)->server->clientCount, kPeers);

    // A client of the program's own logs in and trades packets with the server.
    const int32_t client = Network_CreateSocket(NET_KIND_TCP);
    ASSERT_EQ(Network_Connect(client, "127.0.0.1", port, false), 0);
    ASSERT_EQ(EventsOfType(NET_EVENT_CONNECT).size(), 1u);
    const int32_t accepted = EventsOfType(NET_EVENT_CONNECT)[0].Number("socket");
    EXPECT_EQ(Network_SendStream(client, TextBuffer("ping"), 4, true), 16);
    EXPECT_EQ(Network_SendStream(accepted, TextBuffer("pong"), 4, true), 16);
    ASSERT_TRUE(ProcessUntil([this] { return EventsOfType(NET_EVENT_DATA).size() == 2; }));
    std::map<int, std::string> byId;
    for (const SeenEvent& event : EventsOfType(NET_EVENT_DATA)) byId[event.Number("id")] = event.Text();
    EXPECT_EQ(byId, (std::map<int, std::string>{{client, "pong"}, {accepted, "ping"}}));
}

TEST_F(NetReceiveBudget, APeerWhosePacketWouldPassTheBudgetIsDroppedAndTheOthersArriveWhole) {
    constexpr int64_t kBudget = 1 << 20;
    Net_SetPendingBudget(kBudget);
    const int32_t server = StartServer(true);
    Outgoing first{Connect(), {}};
    Outgoing second{Connect(), {}};
    ASSERT_TRUE(ProcessUntil([&] { return EventsOfType(NET_EVENT_CONNECT).size() == 2; }));
    const int32_t firstSlot = EventsOfType(NET_EVENT_CONNECT)[0].Number("socket");
    const int32_t secondSlot = EventsOfType(NET_EVENT_CONNECT)[1].Number("socket");

    // Two packets of 700000 bytes: 600000 of the first arrive and fit the budget...
    const std::vector<uint8_t> payload = Pattern(700000, 3);
    const std::vector<uint8_t> frame = Join(Words({0xDEADC0DEu, 12, 700000}), payload);
    first.bytes.assign(frame.begin(), frame.begin() + 600012);
    ASSERT_TRUE(ProcessUntil([&] {
        first.Pump();
        return Net_SlotSocket(firstSlot)->receivedSize == 600012;
    }));
    EXPECT_GT(Net_PendingBytes(), 0);
    EXPECT_LE(Net_PendingBytes(), kBudget);

    // ...and the second, whose bytes would take them past it, is dropped on its way.
    second.bytes.assign(frame.begin(), frame.begin() + 600012);
    ASSERT_TRUE(ProcessUntil([&] {
        second.Pump();
        const zoSocket* socket = Net_SlotSocket(secondSlot);
        return !EventsOfType(NET_EVENT_DISCONNECT).empty() || (socket != nullptr && socket->receivedSize == 600012);
    }));
    ASSERT_EQ(EventsOfType(NET_EVENT_DISCONNECT).size(), 1u) << "the second peer is dropped";
    EXPECT_EQ(EventsOfType(NET_EVENT_DISCONNECT)[0].Number("socket"), secondSlot);
    EXPECT_EQ(EventsOfType(NET_EVENT_DISCONNECT)[0].Number("id"), server);
    EXPECT_FALSE(Net_Slot(secondSlot)->used);
    EXPECT_NE(consoles.debug.text.find("Error: a packet of 700012 bytes from 127.0.0.1 would take the packets arriving "
                                       "from all peers past 1048576 bytes, closing the connection\n"),
              std::string::npos)
        << consoles.debug.text;
    EXPECT_LE(Net_PendingBytes(), kBudget);
    EXPECT_TRUE(ReadBytes(second.handle, 1).empty()) << "the peer sees its connection end";

    // The first packet completes and arrives whole.
    first.bytes = frame;
    ASSERT_TRUE(ProcessUntil([&] {
        first.Pump();
        return !EventsOfType(NET_EVENT_DATA).empty();
    }));
    ASSERT_EQ(EventsOfType(NET_EVENT_DATA).size(), 1u);
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[0].Number("id"), firstSlot);
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[0].bytes, payload);

    // Its block keeps its size, but yields it to a third peer whose packet needs most of the
    // budget: that one arrives whole too.
    Outgoing third{Connect(), {}};
    const std::vector<uint8_t> big = Pattern(900000, 11);
    third.bytes = Join(Words({0xDEADC0DEu, 12, 900000}), big);
    ASSERT_TRUE(ProcessUntil([&] {
        third.Pump();
        return EventsOfType(NET_EVENT_DATA).size() == 2 || EventsOfType(NET_EVENT_DISCONNECT).size() > 1;
    }));
    ASSERT_EQ(EventsOfType(NET_EVENT_DATA).size(), 2u);
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[1].bytes, big);
    EXPECT_EQ(EventsOfType(NET_EVENT_DISCONNECT).size(), 1u);
    EXPECT_LE(Net_PendingBytes(), kBudget);
}

TEST_F(NetReceiveBudget, APacketThatCannotBeGivenMemoryClosesItsConnection) {
    const struct {
        const char* name;
        bool server;     // read by a raw server's accepted client, else a plain socket
        size_t ceiling;  // the largest block the memory manager gives
        uint32_t length; // of the packet's payload
        const char* line;
    } cases[] = {
        {"the plain socket's block cannot grow", false, 65536, 100000,
         "Error: no memory for a packet of 100012 bytes from 127.0.0.1, closing the connection\n"},
        {"the plain socket's event gets no copy", false, 32768, 40000,
         "Error: no memory for a packet of 40000 bytes from 127.0.0.1, closing the connection\n"},
        {"the server client's block cannot grow", true, 4096, 10000,
         "Error: no memory for a packet of 10012 bytes from 127.0.0.1, closing the connection\n"},
        {"the server client's event gets no copy", true, 2048, 3000,
         "Error: no memory for a packet of 3000 bytes from 127.0.0.1, closing the connection\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Net_ResetTable();
        world.events.clear();
        consoles.debug.text.clear();
        int peer = -1;
        int32_t reader = -1;
        if (c.server) {
            StartServer(true);
            peer = Connect();
            ASSERT_TRUE(ProcessUntil([this] { return EventsOfType(NET_EVENT_CONNECT).size() == 1; }));
            reader = EventsOfType(NET_EVENT_CONNECT)[0].Number("socket");
        } else {
            const int listener = ListenTcp();
            peers.push_back(listener);
            reader = Network_CreateSocket(NET_KIND_TCP);
            ASSERT_EQ(Network_Connect(reader, "127.0.0.1", LocalPort(listener), true), 0);
            peer = AcceptTcp(listener);
            peers.push_back(peer);
        }
        {
            const ScopedLargeBlockCeiling ceiling(c.ceiling);
            Outgoing packet{peer, Frame(std::string(c.length, 'm'))};
            ASSERT_TRUE(ProcessUntil([&] {
                packet.Pump();
                const zoSocket* socket = Net_SlotSocket(reader);
                return socket == nullptr || socket->handle == -1;
            }));
        }
        EXPECT_NE(consoles.debug.text.find(c.line), std::string::npos) << consoles.debug.text;
        EXPECT_TRUE(EventsOfType(NET_EVENT_DATA).empty());
        // A server's client is dropped with its disconnect event; a plain socket raises none.
        EXPECT_EQ(EventsOfType(NET_EVENT_DISCONNECT).size(), c.server ? 1u : 0u);
        EXPECT_EQ(Net_PendingBytes(), 0);
    }
}

TEST_F(NetReceiveBudget, ADatagramThatCannotBeGivenMemoryIsDroppedAndTheSocketReadsOn) {
    const int32_t socket = Network_CreateSocketExt(NET_KIND_UDP, 0);
    ASSERT_GE(socket, 0);
    const int port = Net_SlotSocket(socket)->LocalPort();
    const int sender = BindUdp();
    {
        const ScopedLargeBlockCeiling ceiling(4096);
        SendDatagram(sender, port, std::vector<uint8_t>(5000, 'd'));
        ASSERT_TRUE(ProcessUntil([this] { return consoles.debug.text.find("dropping it") != std::string::npos; }));
    }
    close(sender);
    EXPECT_NE(consoles.debug.text.find("Error: no memory for a packet of 5000 bytes from 127.0.0.1, dropping it\n"),
              std::string::npos);
    EXPECT_NE(Net_SlotSocket(socket)->handle, -1);
    const int again = BindUdp();
    SendDatagram(again, port, Bytes("small"));
    ASSERT_TRUE(ProcessUntil([this] { return EventsOfType(NET_EVENT_DATA).size() == 1; }));
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[0].Text(), "small");
    close(again);
}

} // namespace NetReceiveBudgetTest
