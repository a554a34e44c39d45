// Servers: accepting with and without the handshake, logins (whole, split, wrong), data from
// clients, disconnects, destroying a server under its clients, the client limit, UDP servers,
// and scripts that destroy sockets or servers inside the events they are raising.
#include "net/Net_TestSupport.h"

#include "ds/Buffer_Object.h"
#include "net/Net_Functions.h"
#include "net/Net_Server.h"
#include "net/Net_Socket.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace NetServerTest {

using namespace net_test;

class NetServer : public NetFixture {
protected:
    // The test's ends are closed first and the base then resets the table. No step runs between
    // the two, so these closes raise no disconnect events.
    void TearDown() override {
        for (int handle : peers) close(handle);
        NetFixture::TearDown();
    }

    // Port 0 lets the system pick a free port, and the one it picked is read back into the fixture
    // for ConnectClient. A second call in the same test replaces it, so clients of an earlier
    // server must be connected before that.
    int32_t StartServer(int32_t kind, bool raw, int32_t maxClients = 10) {
        const int32_t slot = Network_CreateServer(kind, 0, maxClients, raw);
        EXPECT_GE(slot, 0);
        port = Net_Slot(slot)->server->Port();
        return slot;
    }
    zoServer* Server(int32_t slot) const { return Net_Slot(slot)->server; }
    // A test client connected to the server and accepted by one step.
    int ConnectClient() {
        // The kernel completes a blocking connect from the listening queue before the program
        // accepts it. The connection is therefore already waiting when the single step below runs.
        const int handle = ConnectTcp(port);
        peers.push_back(handle);
        Network_Process();
        return handle;
    }
    // A test client that went through the whole handshake.
    int JoinWithLogin() {
        const int handle = ConnectClient();
        // The greeting is 17 characters and a closing zero, 18 bytes. It has to be read off here,
        // or the next read would return it in place of the 12-byte answer to the login.
        EXPECT_EQ(ReadBytes(handle, 18), Join(Bytes("TV:Qrwwlr-Lgasggv"), {0}));
        SendBytes(handle, Login());
        Network_Process();
        EXPECT_EQ(ReadBytes(handle, 12), Words({0xDEAFBEADu, 0xF00DBEEBu, 12}));
        return handle;
    }
    // Four words, least significant byte first, make 16 bytes. The server already accepts the
    // client on the first 12 of them, as the split login test shows.
    static std::vector<uint8_t> Login() { return Words({0x4E7A1C93u, 0x82D65F07u, 16, 0}); }

    // Handles that TearDown closes. A test that closes one itself must take it out of the list,
    // because the number may belong to another descriptor by the time it would be closed again.
    std::vector<int> peers;
    int port = -1;
};

TEST_F(NetServer, ABlockingConnectToTheProgramsOwnServerCompletesThroughItsHandshake) {
    const int32_t server = StartServer(0, false);
    const int32_t client = Network_CreateSocket(0);
    // Server and client share one thread and no step is run by the test here. The accept, the
    // login and the connect event must all happen inside this call, or it would wait for a server
    // that never gets its turn.
    ASSERT_EQ(Network_Connect(client, "localhost", port, false), 0);
    EXPECT_EQ(std::string(Net_SlotSocket(client)->ip), "127.0.0.1");
    EXPECT_NE(consoles.debug.text.find("Socket Connected.\n"), std::string::npos);
    // The server's connect event was raised while the client waited.
    ASSERT_EQ(EventsOfType(NET_EVENT_CONNECT).size(), 1u);
    const SeenEvent connected = EventsOfType(NET_EVENT_CONNECT)[0];
    EXPECT_EQ(connected.Keys(), (std::vector<std::string>{"type", "id", "socket", "port", "ip"}));
    EXPECT_EQ(connected.Number("id"), server);
    const int32_t accepted = connected.Number("socket");
    // The fixture empties the table before each test. The server and the client hold the first two
    // slots, so the accepted connection is expected in the third, index 2.
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(connected.Number("port"), port) << "the server's own port";
    EXPECT_EQ(connected.Get("ip"), "127.0.0.1");
    EXPECT_TRUE(Net_Slot(accepted)->accepted);

    // Packets both ways, each reported with the receiving slot.
    EXPECT_EQ(Network_SendStream(client, TextBuffer("to server"), 9, true), 21);
    // Both sends return 21, the 12 bytes of the frame header and the 9 of the text, so the result
    // counts the header too.
    EXPECT_EQ(Network_SendStream(accepted, TextBuffer("to client"), 9, true), 21);
    ProcessUntil([this] { return EventsOfType(NET_EVENT_DATA).size() == 2; });
    // The two packets may be reported in either order. Keying the texts by receiving slot keeps
    // the check independent of it.
    std::map<int, std::string> byId;
    for (const SeenEvent& event : EventsOfType(NET_EVENT_DATA)) byId[event.Number("id")] = event.Text();
    EXPECT_EQ(byId, (std::map<int, std::string>{{client, "to client"}, {accepted, "to server"}}));
}

TEST_F(NetServer, AClientSendingItsLoginInTwelveAndFourBytesIsConnectedByTheFirstTwelve) {
    const int32_t server = StartServer(0, false);
    const int handle = ConnectClient();
    EXPECT_TRUE(EventsOfType(NET_EVENT_CONNECT).empty()) << "no event before the login";
    EXPECT_EQ(ReadBytes(handle, 18), Join(Bytes("TV:Qrwwlr-Lgasggv"), {0}));
    const std::vector<uint8_t> login = Login();
    SendBytes(handle, std::vector<uint8_t>(login.begin(), login.begin() + 12));
    Network_Process();
    ASSERT_EQ(EventsOfType(NET_EVENT_CONNECT).size(), 1u);
    EXPECT_EQ(EventsOfType(NET_EVENT_CONNECT)[0].Number("id"), server);
    EXPECT_EQ(ReadBytes(handle, 12), Words({0xDEAFBEADu, 0xF00DBEEBu, 12}));
    // The client counts as logged in by now, so the last login word is no longer part of a
    // handshake. It has no frame header either, and comes out as a plain data event of 4 bytes.
    SendBytes(handle, std::vector<uint8_t>(login.begin() + 12, login.end()));
    Network_Process();
    ASSERT_EQ(EventsOfType(NET_EVENT_DATA).size(), 1u);
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[0].Number("size"), 4);
}

// The frame sent as a login is 12 + 5 = 17 bytes, more than the 12 a login needs, so it is refused
// for its contents and not for being short. The client holds a slot while it waits to log in,
// which is why the count goes from 2 back to 1.
TEST_F(NetServer, AWrongLoginClosesTheClientWithoutAnEvent) {
    const int32_t server = StartServer(0, false);
    const int handle = ConnectClient();
    ReadBytes(handle, 18);
    EXPECT_EQ(Net_UsedSlotCount(), 2);
    SendBytes(handle, Frame("hello"));
    Network_Process();
    EXPECT_NE(consoles.debug.text.find("ERROR: login failed\n"), std::string::npos);
    EXPECT_TRUE(world.events.empty());
    EXPECT_EQ(Net_UsedSlotCount(), 1);
    EXPECT_EQ(Server(server)->clientCount, 0);
    EXPECT_TRUE(ReadBytes(handle, 1).empty()) << "the connection is closed";
}

TEST_F(NetServer, OnlyALoggedInClientsDisconnectRaisesAnEvent) {
    const int32_t server = StartServer(0, false);
    const int early = ConnectClient();
    close(early);
    // The only handle in the list was just closed, so it must not be closed again in TearDown.
    peers.clear();
    Network_Process();
    EXPECT_TRUE(world.events.empty()) << "it left before answering the greeting";
    EXPECT_EQ(Net_UsedSlotCount(), 1);

    const int late = JoinWithLogin();
    const int32_t accepted = EventsOfType(NET_EVENT_CONNECT)[0].Number("socket");
    close(late);
    peers.clear();
    Network_Process();
    ASSERT_EQ(EventsOfType(NET_EVENT_DISCONNECT).size(), 1u);
    const SeenEvent gone = EventsOfType(NET_EVENT_DISCONNECT)[0];
    EXPECT_EQ(gone.Number("id"), server);
    EXPECT_EQ(gone.Number("socket"), accepted);
    EXPECT_EQ(gone.Number("port"), port);
    EXPECT_EQ(gone.Get("ip"), "127.0.0.1");
    // The slot number from the connect event stays good for this look at the table, since nothing
    // has been created since that could have taken the slot.
    EXPECT_FALSE(Net_Slot(accepted)->used);
    EXPECT_NE(consoles.debug.text.find("Client(" + std::to_string(accepted) + ") Disconnected: 127.0.0.1\n"),
              std::string::npos);
}

TEST_F(NetServer, ARawServerRaisesItsConnectEventInTheStepOfTheAccept) {
    const int32_t server = StartServer(0, true);
    const int handle = ConnectClient();
    ASSERT_EQ(EventsOfType(NET_EVENT_CONNECT).size(), 1u);
    EXPECT_EQ(EventsOfType(NET_EVENT_CONNECT)[0].Number("id"), server);
    // A look without waiting is enough here, because the step that accepted the client has already
    // ended.
    EXPECT_TRUE(NothingWaiting(handle)) << "no greeting";
    SendBytes(handle, Frame("raw"));
    Network_Process();
    ASSERT_EQ(EventsOfType(NET_EVENT_DATA).size(), 1u);
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[0].Text(), "raw");
}

TEST_F(NetServer, DestroyingAServerLeavesItsClientsInTheirSlotsAsPlainSockets) {
    const int32_t server = StartServer(0, true);
    const int first = ConnectClient();
    ConnectClient();
    const int32_t firstSlot = EventsOfType(NET_EVENT_CONNECT)[0].Number("socket");
    Network_DestroySocket(server);
    EXPECT_FALSE(Net_Slot(server)->used);
    EXPECT_TRUE(Net_Slot(firstSlot)->used);
    EXPECT_FALSE(Net_Slot(firstSlot)->accepted);
    world.events.clear();
    SendBytes(first, Frame("still here"));
    Network_Process();
    ASSERT_EQ(EventsOfType(NET_EVENT_DATA).size(), 1u);
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[0].Number("id"), firstSlot);
    close(first);
    // The handle just closed is the first in the list; the second client's stays for TearDown. The
    // step after it shows that a former client leaves silently, as a disconnect is reported on
    // behalf of a server and this one is gone.
    peers.erase(peers.begin());
    Network_Process();
    EXPECT_TRUE(EventsOfType(NET_EVENT_DISCONNECT).empty());
}

TEST_F(NetServer, AUdpServerReportsEachDatagramWithItsOwnIdAndTheSender) {
    const int32_t server = StartServer(1, false);
    const int sender = BindUdp();
    peers.push_back(sender);
    SendDatagram(sender, port, Bytes("one"));
    SendDatagram(sender, port, Frame("two"));
    Network_Process();
    ASSERT_EQ(EventsOfType(NET_EVENT_DATA).size(), 2u);
    for (const SeenEvent& event : EventsOfType(NET_EVENT_DATA)) {
        EXPECT_EQ(event.Number("id"), server);
        EXPECT_EQ(event.Get("ip"), "127.0.0.1");
        EXPECT_EQ(event.Number("port"), LocalPort(sender));
    }
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[0].Text(), "one");
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[1].Text(), "two") << "a framed datagram's header is taken off";
    EXPECT_EQ(Server(server)->Port(), port) << "the sender's port does not replace the server's";

    // A UDP socket of the program sends framed datagrams to it, or raw ones.
    const int32_t socket = Network_CreateSocket(1);
    // A framed datagram returns 12 + 6 = 18, header included, while the raw one below returns just
    // its 4 bytes.
    EXPECT_EQ(Network_SendUdp(socket, "127.0.0.1", port, TextBuffer("framed"), 6, false), 18);
    EXPECT_EQ(Network_SendUdp(socket, "localhost", port, TextBuffer("bare"), 4, true), 4);
    // Names ending in .invalid are reserved and do not resolve, so this send fails before any
    // datagram leaves. The wait below therefore expects four events: two from the test's socket
    // and two from the program's.
    EXPECT_EQ(Network_SendUdp(socket, "no.such.host.invalid", port, TextBuffer("x"), 1, true), -1);
    ProcessUntil([this] { return EventsOfType(NET_EVENT_DATA).size() == 4; });
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[2].Text(), "framed");
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[3].Text(), "bare");
}

TEST_F(NetServer, KindsThreeAndFourOpenAsTcpAndUdpServers) {
    const int32_t tcp = StartServer(3, true);
    const int handle = ConnectClient();
    EXPECT_EQ(EventsOfType(NET_EVENT_CONNECT).size(), 1u);
    (void)handle;
    const int32_t udp = StartServer(4, false);
    EXPECT_GE(udp, 0);
    EXPECT_NE(tcp, udp);
}

// ---- a server for the debugger link ------------------------------------------------------------

std::vector<std::string> g_debugger;

TEST_F(NetServer, ADebuggerServerOutsideTheTableHandsRequestsToItsHooks) {
    // The hooks capture nothing and write to a global list, so it has to be emptied before use.
    g_debugger.clear();
    // This server has no slot, so Network_Process does not reach it and the test steps it through
    // its own Process. Its clients get the id -1 for the same reason.
    zoServer server(false);
    ASSERT_EQ(server.Start(0, 0, 4, true), 0);
    server.SetDebuggerHooks({
        [](zoServer*, zoSocket* client) { g_debugger.push_back("connected " + std::to_string(client->id)); },
        [](zoServer*, zoSocket*) { g_debugger.push_back("disconnected"); },
        [](zoServer*, zoSocket* client, const uint8_t* data, int length) {
            g_debugger.push_back("packet " + std::to_string(length) + " " +
                                 std::string(reinterpret_cast<const char*>(data) + 16, 4));
            // While the hook runs, the request also lies at the start of the client's packet
            // buffer, header included.
            EXPECT_EQ(std::memcmp(client->packetBuffer->GetData(), data, static_cast<size_t>(length)), 0);
        },
    });
    port = server.Port();
    const int handle = ConnectTcp(port);
    peers.push_back(handle);
    server.Process();
    EXPECT_EQ(ReadBytes(handle, 18).size(), 18u);
    SendBytes(handle, Login());
    server.Process();
    // Four words and four letters make 16 + 4 = 20 bytes, the length given in the third word and
    // passed to the hook, which finds the letters at offset 16. The ordinary frame sent right
    // after it must still be split off and reported as data.
    SendBytes(handle, Join(Words({0xBE11C0DEu, 44, 20, 7}), Bytes("args")));
    SendBytes(handle, Frame("plain"));
    server.Process();
    close(handle);
    peers.clear();
    server.Process();
    EXPECT_EQ(g_debugger, (std::vector<std::string>{"connected -1", "packet 20 args", "disconnected"}));
    EXPECT_EQ(Net_UsedSlotCount(), 0) << "its clients take no slot";
    // The count of one also shows that a login arriving whole leaves none of its 16 bytes behind
    // as data.
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA).size(), 1u) << "other packets are data as usual";
}

// ---- scripts destroying what is being read ------------------------------------------------------

TEST_F(NetServer, AScriptDestroyingTheClientInItsDataEventStopsItsReadingThere) {
    StartServer(0, true);
    const int first = ConnectClient();
    const int second = ConnectClient();
    world.onEvent = [](const SeenEvent& event) {
        if (event.Get("type") == "3" && event.Text() == "bye") Network_DestroySocket(event.Number("id"));
    };
    // Both frames go out together so that the second can already be in the receive buffer when the
    // event for the first destroys its reader. The other client's frame checks that the server's
    // round goes on after losing one of its clients.
    SendBytes(first, Join(Frame("bye"), Frame("never seen")));
    SendBytes(second, Frame("other client"));
    Network_Process();
    std::vector<std::string> texts;
    for (const SeenEvent& event : EventsOfType(NET_EVENT_DATA)) texts.push_back(event.Text());
    EXPECT_EQ(texts, (std::vector<std::string>{"bye", "other client"}));
    EXPECT_EQ(Net_UsedSlotCount(), 2) << "the server and the second client";
    EXPECT_TRUE(ReadBytes(first, 1).empty()) << "the destroyed client's connection is closed";
}

TEST_F(NetServer, AScriptDestroyingTheServerInAClientsEventEndsTheServersWork) {
    const int32_t server = StartServer(0, true);
    const int first = ConnectClient();
    const int second = ConnectClient();
    world.onEvent = [server](const SeenEvent& event) {
        // Both data events run this, so the second call is made with the number of a slot that is
        // already free.
        if (event.Get("type") == "3") Network_DestroySocket(server);
    };
    SendBytes(first, Frame("a"));
    SendBytes(second, Frame("b"));
    Network_Process();
    EXPECT_FALSE(Net_Slot(server)->used);
    // The server read no more after it was destroyed; its clients, plain sockets now in the slots
    // after it, are read by the same step.
    ASSERT_EQ(EventsOfType(NET_EVENT_DATA).size(), 2u);
    for (const SeenEvent& event : EventsOfType(NET_EVENT_DATA)) EXPECT_FALSE(Net_Slot(event.Number("id"))->accepted);
}

TEST_F(NetServer, AScriptDestroyingAPlainSocketInItsEventLeavesTheRestUnread) {
    const int listener = ListenTcp();
    peers.push_back(listener);
    const int32_t slot = Network_CreateSocket(0);
    ASSERT_EQ(Network_Connect(slot, "127.0.0.1", LocalPort(listener), true), 0);
    const int peer = AcceptTcp(listener);
    peers.push_back(peer);
    world.onEvent = [](const SeenEvent& event) {
        Network_DestroySocket(event.Number("id"));
        // A socket made in the event may take the freed slot at once.
        EXPECT_EQ(Network_CreateSocket(0), event.Number("id"));
    };
    // The second frame can already be buffered when the first event frees the slot and a new
    // socket takes it. Reading on by slot number alone would hand the old connection's bytes to
    // the new socket.
    SendBytes(peer, Join(Frame("one"), Frame("two")));
    Network_Process();
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA).size(), 1u);
    // Without the reaction, a stray event in the next step would just be recorded, and the count
    // below would show it.
    world.onEvent = nullptr;
    Network_Process();
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA).size(), 1u) << "the new socket in the slot reads nothing of the old one";
}

TEST_F(NetServer, AScriptDestroyingTheNewClientInItsConnectEvent) {
    StartServer(0, true);
    // The reaction runs inside the step that accepts the client, so the client is gone before the
    // server has finished taking it in. The server's slot is the one left in use.
    world.onEvent = [](const SeenEvent& event) {
        if (event.Get("type") == "1") Network_DestroySocket(event.Number("socket"));
    };
    const int handle = ConnectClient();
    EXPECT_EQ(EventsOfType(NET_EVENT_CONNECT).size(), 1u);
    EXPECT_EQ(Net_UsedSlotCount(), 1);
    EXPECT_TRUE(ReadBytes(handle, 1).empty());
}

// ---- limits -------------------------------------------------------------------------------------

TEST_F(NetServer, AClientBeyondTheTablesFreeSlotsIsRefusedWithBye) {
    // The server itself would take 10 clients. With three slots left it is the table that runs out
    // first, so the fourth client is refused for want of a slot.
    const int32_t server = StartServer(0, true);
    // Sockets without handles fill the table but three slots.
    while (Net_UsedSlotCount() < NET_SOCKET_SLOTS - 3) Network_CreateSocket(0);
    for (int i = 0; i < 3; ++i) ConnectClient();
    const int refused = ConnectClient();
    EXPECT_EQ(ReadBytes(refused, 6), Bytes("VT:BYE"));
    EXPECT_TRUE(ReadBytes(refused, 1).empty());
    EXPECT_EQ(Server(server)->clientCount, 3);
    EXPECT_EQ(EventsOfType(NET_EVENT_CONNECT).size(), 3u);
    EXPECT_NE(consoles.debug.text.find("Client Refused: 127.0.0.1\n"), std::string::npos);
}

TEST_F(NetServer, TheClientAfterTheMaximumIsRefusedWhileTheOthersStay) {
    // 1015 connections need about 2,100 descriptors (both ends of each).
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit raised = saved;
    // A process may raise its soft limit up to the hard one without privileges, so the hard limit
    // caps the request. If that leaves fewer than 2200, the test is skipped instead of failing
    // halfway through its connections.
    raised.rlim_cur = std::min<rlim_t>(saved.rlim_max, 4096);
    if (raised.rlim_cur < 2200 || setrlimit(RLIMIT_NOFILE, &raised) != 0)
        GTEST_SKIP() << "the descriptor limit cannot be raised to 2200";
    const int32_t server = StartServer(0, true, NET_MAX_SERVER_CLIENTS);
    // One step follows each connect, so the listening queue never has to hold more than one
    // waiting client.
    for (int i = 0; i < NET_MAX_SERVER_CLIENTS; ++i) ConnectClient();
    EXPECT_EQ(Server(server)->clientCount, NET_MAX_SERVER_CLIENTS);
    const int refused = ConnectClient();
    EXPECT_EQ(ReadBytes(refused, 6), Bytes("VT:BYE"));
    EXPECT_EQ(Server(server)->clientCount, NET_MAX_SERVER_CLIENTS);
    EXPECT_EQ(static_cast<int32_t>(EventsOfType(NET_EVENT_CONNECT).size()), NET_MAX_SERVER_CLIENTS);
    // The first and the last client accepted still talk to the server.
    world.events.clear();
    SendBytes(peers.front(), Frame("first"));
    // The refused handle was added to the list as well, so the last accepted client is at index
    // NET_MAX_SERVER_CLIENTS - 1 and not at the back.
    SendBytes(peers[static_cast<size_t>(NET_MAX_SERVER_CLIENTS - 1)], Frame("last"));
    Network_Process();
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA).size(), 2u);
    // The limit holds for the whole process, so it is put back for later tests, after both ends of
    // the connections are closed. The emptied list leaves TearDown nothing to close twice.
    for (int handle : peers) close(handle);
    peers.clear();
    Net_ResetTable();
    setrlimit(RLIMIT_NOFILE, &saved);
}

} // namespace NetServerTest
