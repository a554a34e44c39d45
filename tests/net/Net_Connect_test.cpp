// Connecting: blocking connects that fail, non-blocking connects and their connect-result event
// (type 4), the non-blocking handshake step by step, and its time-outs on the network clock.
#include "net/Net_TestSupport.h"

#include "net/Net_Functions.h"
#include "net/Net_Server.h"
#include "net/Net_Socket.h"

#include <gtest/gtest.h>

#include <memory>

namespace NetConnectTest {

using namespace net_test;

// Fixture that owns the raw handles and reserved ports its tests open inline, so TearDown can
// release them.
class NetConnect : public NetFixture {
protected:
    void TearDown() override {
        for (int handle : handles) close(handle);
        NetFixture::TearDown();
    }
    // Records the handle for TearDown and returns it, so Keep(ListenTcp()) both opens and
    // registers it.
    int Keep(int handle) {
        handles.push_back(handle);
        return handle;
    }
    int RefusingPort() {
        // Each call reserves a new port that stays held until the fixture ends; the tests use it
        // as a port whose connects are refused.
        holders.emplace_back(std::make_unique<loopback::PortHolder>());
        loopback::Refusing(holders.back().get());
        return holders.back()->port;
    }
    int SilentPort() {
        // The hang test uses this port as one where a connect gets no answer before the time-out.
        holders.emplace_back(std::make_unique<loopback::PortHolder>());
        loopback::Pending(holders.back().get());
        return holders.back()->port;
    }
    std::vector<SeenEvent> Results() const { return EventsOfType(NET_EVENT_CONNECT_RESULT); }

    std::vector<int> handles;
    // Held through unique_ptr so the pointer given to Refusing or Pending stays valid when the
    // vector reallocates.
    std::vector<std::unique_ptr<loopback::PortHolder>> holders;
};

// A blocking connect that fails returns -1 with either final flag, and also for a host name that
// cannot resolve; after all three failures the slot can still connect.
TEST_F(NetConnect, ABlockingConnectThatIsRefusedAnswersMinusOne) {
    const int32_t slot = Network_CreateSocket(0);
    EXPECT_EQ(Network_Connect(slot, "127.0.0.1", RefusingPort(), true), -1);
    EXPECT_EQ(Net_LastError(), NET_ERROR_REFUSED);
    EXPECT_EQ(Network_Connect(slot, "127.0.0.1", RefusingPort(), false), -1);
    EXPECT_EQ(Network_Connect(slot, "no.such.host.invalid", 80, true), -1);
    // The socket can still connect afterwards.
    const int listener = Keep(ListenTcp());
    EXPECT_EQ(Network_Connect(slot, "127.0.0.1", LocalPort(listener), true), 0);
}

TEST_F(NetConnect, ANonBlockingConnectEndsInAConnectResultEvent) {
    // With config option 1 set to 1, a connect returns 0 at once and leaves the socket connecting;
    // the outcome arrives later as a connect-result event.
    Network_SetConfig(1, 1);
    const int listener = Keep(ListenTcp());
    const int32_t slot = Network_CreateSocket(0);
    ASSERT_EQ(Network_Connect(slot, "127.0.0.1", LocalPort(listener), true), 0);
    EXPECT_TRUE(Net_SlotSocket(slot)->connecting);
    ProcessUntil([this] { return !Results().empty(); });
    const SeenEvent done = Results()[0];
    // The keys are compared in order, not as a set.
    EXPECT_EQ(done.Keys(), (std::vector<std::string>{"type", "socket", "id", "succeeded", "ip", "port"}));
    EXPECT_EQ(done.Number("socket"), slot);
    EXPECT_EQ(done.Number("id"), slot);
    EXPECT_EQ(done.Number("succeeded"), 1);
    EXPECT_EQ(done.Get("ip"), "127.0.0.1");
    EXPECT_EQ(done.Number("port"), LocalPort(listener));
    // Refused: reported at once, not at the time-out.
    const int32_t other = Network_CreateSocket(0);
    // Even a refused port returns 0 here, because the failure is reported only through the event.
    ASSERT_EQ(Network_Connect(other, "127.0.0.1", RefusingPort(), true), 0);
    ProcessUntil([this] { return Results().size() == 2; });
    EXPECT_EQ(Results()[1].Number("succeeded"), 0);
    // world.now is the network clock; still being 0 shows that the refusal did not wait for the
    // time-out.
    EXPECT_EQ(world.now, 0) << "the clock never moved";
}

TEST_F(NetConnect, ANonBlockingConnectThatHangsFailsAfterTheConnectTimeOut) {
    Network_SetConfig(1, 1);
    // Option 0 is the connect time-out; each of its units is 1000 units of world.now, as the next
    // lines show.
    Network_SetConfig(0, 2000);
    const int32_t slot = Network_CreateSocket(0);
    ASSERT_EQ(Network_Connect(slot, "127.0.0.1", SilentPort(), true), 0);
    // At exactly 2,000,000 the time-out is only reached, not passed, so there is no result yet; at
    // 2,000,001 the connect fails.
    world.now = 2000 * 1000;
    Network_Process();
    EXPECT_TRUE(Results().empty()) << "not more than the time-out yet";
    world.now += 1;
    Network_Process();
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].Number("succeeded"), 0);
    EXPECT_EQ(Net_SlotSocket(slot)->handle, -1);
}

TEST_F(NetConnect, ANonBlockingHandshakeWithTheProgramsOwnServerConnectsOverSteps) {
    // The program's own server; its port is read back with Port(), and a connect with the last
    // flag false goes through the handshake.
    const int32_t server = Network_CreateServer(0, 0, 4, false);
    Network_SetConfig(1, 1);
    const int32_t slot = Network_CreateSocket(0);
    ASSERT_EQ(Network_Connect(slot, "127.0.0.1", Net_Slot(server)->server->Port(), false), 0);
    ProcessUntil([this] { return !Results().empty(); });
    EXPECT_EQ(Results()[0].Number("succeeded"), 1);
    // The server side raises one connect event for the client it accepted.
    EXPECT_EQ(EventsOfType(NET_EVENT_CONNECT).size(), 1u);
    EXPECT_NE(consoles.debug.text.find("handshake start 0\n"), std::string::npos);
    EXPECT_NE(consoles.debug.text.find("Socket Connected.\n"), std::string::npos);
    EXPECT_FALSE(Net_SlotSocket(slot)->handshaking);
}

// A hand-written server for the client's side of the handshake.
class NetHandshake : public NetConnect {
protected:
    // Every NetHandshake test starts with the client connected to a peer accepted by hand, a
    // time-out of 1000, and the client already in the handshake.
    void SetUp() override {
        NetConnect::SetUp();
        listener = Keep(ListenTcp());
        Network_SetConfig(1, 1);
        Network_SetConfig(0, 1000);
        slot = Network_CreateSocket(0);
        ASSERT_EQ(Network_Connect(slot, "127.0.0.1", LocalPort(listener), false), 0);
        peer = Keep(AcceptTcp(listener));
        ProcessUntil([this] { return Net_SlotSocket(slot)->handshaking; });
    }
    void Greet() {
        // The greeting goes out with a trailing zero byte; after two steps the peer must hold the
        // client's 16-byte answer.
        SendBytes(peer, Join(Bytes("TV:Qrwwlr-Lgasggv"), {0}));
        Network_Process();
        Network_Process();
        EXPECT_EQ(ReadBytes(peer, 16), Words({0x4E7A1C93u, 0x82D65F07u, 16, 0}));
    }
    int listener = -1;
    int peer = -1;
    int32_t slot = -1;
};

TEST_F(NetHandshake, AServerThatNeverRepliesFailsAtTheTimeOut) {
    Greet();
    // This is one clock unit past the 1000 time-out.
    world.now += 1000 * 1000 + 1;
    Network_Process();
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].Number("succeeded"), 0);
}

TEST_F(NetHandshake, AShortReplyStillFailsAtTheTimeOut) {
    Greet();
    // Four bytes are fewer than the twelve-byte reply that succeeds in the next test, so the
    // client keeps waiting until the time-out decides.
    SendBytes(peer, Words({0xDEAFBEADu}));
    Network_Process();
    EXPECT_TRUE(Results().empty());
    world.now += 1000 * 1000 + 1;
    Network_Process();
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].Number("succeeded"), 0);
}

TEST_F(NetHandshake, APacketRightAfterTheReplyArrivesAsData) {
    Greet();
    // The reply and a whole frame come in one send, so the step that finishes the handshake must
    // keep the frame's bytes.
    SendBytes(peer, Join(Words({0xDEAFBEADu, 0xF00DBEEBu, 12}), Frame("welcome")));
    Network_Process();
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].Number("succeeded"), 1);
    // The data event comes one step after the connect result.
    Network_Process();
    ASSERT_EQ(EventsOfType(NET_EVENT_DATA).size(), 1u);
    EXPECT_EQ(EventsOfType(NET_EVENT_DATA)[0].Text(), "welcome");
}

TEST_F(NetHandshake, AWrongGreetingOrReplyFails) {
    // Only the greeting's last character differs, and the client fails without the clock moving.
    SendBytes(peer, Join(Bytes("TV:Qrwwlr-Lgasggx"), {0}));
    ProcessUntil([this] { return !Results().empty(); });
    EXPECT_EQ(Results()[0].Number("succeeded"), 0);
    EXPECT_TRUE(ReadBytes(peer, 1).empty()) << "no login was sent";
}

TEST_F(NetHandshake, NoGreetingFailsAtTheTimeOutWithItsLine) {
    world.now += 1000 * 1000 + 1;
    Network_Process();
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].Number("succeeded"), 0);
    // The line ends with 1000001, which is world.now after a single advance from 0.
    EXPECT_NE(consoles.debug.text.find("handshake wait1 time_expired 0 1000001\n"), std::string::npos)
        << consoles.debug.text;
}

} // namespace NetConnectTest
