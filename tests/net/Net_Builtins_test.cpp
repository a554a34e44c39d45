// The network_* built-ins as scripts call them: argument checks and their runtime errors, the
// limits of the table and of servers, configuration, resolution, and sizes checked against the
// buffer.
#include "net/Net_TestSupport.h"

#include "net/Net_Builtins.h"
#include "net/Net_Functions.h"
#include "net/Net_Socket.h"
#include "support/Builtin_ListCaller.h"

#include <gtest/gtest.h>

namespace NetBuiltinsTest {

using namespace net_test;

// Built-ins are called by name through the Network_Builtins list, with script values as arguments,
// and judged by the number they return and the runtime errors they raise. Those errors pile up in
// world.errors, so a test that compares the whole list clears it between cases. Where a call
// should change a socket or a setting, the test looks past the built-in at the slot table or the
// network's own state.
class NetBuiltins : public NetFixture {
protected:
    // The arguments are moved into the call, so a caller that needs its values again must pass
    // copies.
    double Call(const char* name, std::vector<RValue> args) {
        return NumberFromList(Network_Builtins(), name, std::move(args));
    }
    bool Reported(const std::string& message) const {
        for (const std::string& error : world.errors) {
            if (error == message) return true;
        }
        return false;
    }
};

TEST_F(NetBuiltins, The1025thSocketIsAnErrorAndMinusOne) {
    // Slots are handed out from 0 upwards, so the returned id equals the loop counter until the
    // table is full.
    for (int i = 0; i < NET_SOCKET_SLOTS; ++i) ASSERT_EQ(Call("network_create_socket", {make_real(0)}), i);
    EXPECT_EQ(Call("network_create_socket", {make_real(0)}), -1);
    EXPECT_EQ(world.errors, (std::vector<std::string>{"Cannot allocate any more sockets"}));
    // With the table full, slot 5 is the one free place, so the next socket has to get id 5, even
    // though it is of another kind.
    Call("network_destroy", {make_real(5)});
    EXPECT_EQ(Call("network_create_socket", {make_real(1)}), 5) << "a freed slot is taken again";
}

TEST_F(NetBuiltins, ServerLimitsAndKinds) {
    // Port 0 lets the system pick a free port, so the test cannot collide with a port in use. 1014
    // clients is the largest count accepted here; the table below tries 1015 and 0.
    EXPECT_GE(Call("network_create_server", {make_real(0), make_real(0), make_real(1014)}), 0);
    EXPECT_TRUE(world.errors.empty());
    const struct {
        double kind, maximum;
        const char* error;
    } refused[] = {
        {0, 1015, "Maximum number of clients for server must be less than 1014 on this platform"},
        {0, 0, "Maximum number of clients for server cannot be less than 1"},
        {2, 4, "Error: Bluetooth not yet implemented"},
    };
    for (const auto& c : refused) {
        world.errors.clear();
        // The raw variant is used here and the framed one above, so the limits are seen to hold
        // for both.
        EXPECT_EQ(Call("network_create_server_raw", {make_real(c.kind), make_real(0), make_real(c.maximum)}), -1);
        EXPECT_EQ(world.errors, (std::vector<std::string>{c.error}));
    }
    // The one slot in use belongs to the server started at the top of the test.
    EXPECT_EQ(Net_UsedSlotCount(), 1) << "a failed start leaves no slot taken";
    // Bluetooth sockets are reported and made as TCP sockets.
    world.errors.clear();
    // Unlike a Bluetooth server, which returned -1 above, the socket call reports the error and
    // still gives a usable id.
    EXPECT_GE(Call("network_create_socket", {make_real(2)}), 0);
    EXPECT_EQ(world.errors, (std::vector<std::string>{"Error: Bluetooth not yet implemented"}));
}

TEST_F(NetBuiltins, ConnectChecksItsArguments) {
    const double socket = Call("network_create_socket", {make_real(0)});
    const struct {
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {{make_real(socket), make_string("127.0.0.1")}, "Illegal argument count"},
        {{make_real(socket), make_real(1), make_real(80)}, "Illegal argument type"},
        {{make_string("0"), make_string("127.0.0.1"), make_real(80)}, "Illegal argument type"},
        {{make_real(40), make_string("127.0.0.1"), make_real(80)}, "Illegal socket index"},
        {{make_real(-1), make_string("127.0.0.1"), make_real(80)}, "Illegal socket index"},
    };
    for (const auto& c : cases) {
        world.errors.clear();
        std::vector<RValue> args;
        // Call takes its arguments over, while the table's values must last until the loop below
        // frees them.
        for (const RValue& arg : c.args) args.push_back(RValue_Copy(arg));
        EXPECT_EQ(Call("network_connect", std::move(args)), 0);
        EXPECT_EQ(world.errors, (std::vector<std::string>{c.error}));
    }
    for (const auto& c : cases) {
        for (RValue arg : c.args) RValue_Free(arg);
    }
    // A server's slot has no socket of its own to connect.
    const double server = Call("network_create_server", {make_real(0), make_real(0), make_real(2)});
    // Clears what the cases above left, so the list compared next holds the error of the raw
    // connect alone.
    world.errors.clear();
    Call("network_connect_raw", {make_real(server), make_string("127.0.0.1"), make_real(80)});
    EXPECT_EQ(world.errors, (std::vector<std::string>{"Illegal socket index"}));
}

// Parameters 0 and 1 are settings of the whole network, read back without a slot, while 2, 3 and 4
// take a socket id as their value. 2 turns the socket's reliable flag on and 3 turns it off, so
// they are tried in that order to see the flag change both ways.
TEST_F(NetBuiltins, SetConfigTakesItsFourParametersAndRefusesOthers) {
    const double socket = Call("network_create_socket", {make_real(1)});
    EXPECT_EQ(Call("network_set_config", {make_real(0), make_real(1234)}), 0);
    EXPECT_EQ(Net_ConnectTimeout(), 1234);
    EXPECT_EQ(Call("network_set_config", {make_real(1), make_real(1)}), 0);
    EXPECT_TRUE(Net_NonBlockingConnect());
    EXPECT_EQ(Call("network_set_config", {make_real(2), make_real(socket)}), 0);
    EXPECT_TRUE(Net_SlotSocket(int32_t(socket))->reliable);
    EXPECT_EQ(Call("network_set_config", {make_real(3), make_real(socket)}), 0);
    EXPECT_FALSE(Net_SlotSocket(int32_t(socket))->reliable);
    EXPECT_EQ(Call("network_set_config", {make_real(2), make_real(900)}), 0) << "a free slot is left alone";
    // Parameter 4 makes the socket close hard; here just its acceptance is checked, and the linger
    // tests cover its effect.
    EXPECT_EQ(Call("network_set_config", {make_real(4), make_real(socket)}), 0);
    EXPECT_TRUE(world.errors.empty());
    EXPECT_EQ(Call("network_set_config", {make_real(5), make_real(0)}), -1);
    EXPECT_EQ(world.errors, (std::vector<std::string>{"network_set_config : unknown parameter"}));
}

TEST_F(NetBuiltins, ResolveGivesDottedTextOrNothing) {
    // A name is looked up, a dotted address comes back as it is, and a host under the reserved
    // .invalid domain, which never resolves, gives an empty text and not an error.
    const struct {
        const char* host;
        const char* text;
    } cases[] = {{"localhost", "127.0.0.1"}, {"10.1.2.3", "10.1.2.3"}, {"no.such.host.invalid", ""}};
    for (const auto& c : cases) {
        RValue result = CallFromList(Network_Builtins(), "network_resolve", {make_string(c.host)});
        ASSERT_TRUE(is_string(result));
        EXPECT_STREQ(RValue_GetText(result), c.text) << c.host;
        // The returned string belongs to the caller, which has to free it.
        RValue_Free(result);
    }
}

TEST_F(NetBuiltins, SendsCheckTheirBufferAndSize) {
    const double udp = Call("network_create_socket_ext", {make_real(1), make_real(0)});
    const int peer = BindUdp();
    const double buffer = TextBuffer("four");
    const struct {
        double size;
        double expected;
    } cases[] = {{4, 16}, {5, -1}, {-1, -1}};
    // The buffer holds 4 bytes. Size 4 returns 16, the 12-byte header plus the payload; size 5
    // runs past the end and -1 is negative, so both return -1.
    for (const auto& c : cases) {
        EXPECT_EQ(Call("network_send_udp", {make_real(udp), make_string("127.0.0.1"), make_real(LocalPort(peer)),
                                            make_real(buffer), make_real(c.size)}),
                  c.expected)
            << c.size;
    }
    // One datagram and then silence shows that the two refused sizes put nothing on the wire.
    EXPECT_EQ(ReadDatagram(peer), Frame("four"));
    EXPECT_TRUE(NothingWaiting(peer));
    // An unknown buffer is a runtime error for broadcasts only.
    EXPECT_EQ(Call("network_send_broadcast", {make_real(udp), make_real(9), make_real(77), make_real(1)}), -1);
    EXPECT_EQ(world.errors, (std::vector<std::string>{"Illegal Buffer ID"}));
    // Also refused with -1, but without a runtime error: the count stays at the one the broadcast
    // left.
    EXPECT_EQ(Call("network_send_packet", {make_real(udp), make_real(77), make_real(1)}), -1);
    EXPECT_EQ(world.errors.size(), 1u);
    close(peer);
}

TEST_F(NetBuiltins, TimeOutsApplyToTheSlotsSocket) {
    const double udp = Call("network_create_socket", {make_real(1)});
    // The two values differ so that swapped read and write time-outs would show.
    EXPECT_EQ(Call("network_set_timeout", {make_real(udp), make_real(250), make_real(500)}), 0);
    EXPECT_EQ(Net_SlotSocket(int32_t(udp))->readTimeout, 250);
    EXPECT_EQ(Net_SlotSocket(int32_t(udp))->writeTimeout, 500);
    // Slot 800 is free; the call still returns 0 and raises nothing here.
    EXPECT_EQ(Call("network_set_timeout", {make_real(800), make_real(1), make_real(1)}), 0);
}

TEST_F(NetBuiltins, ABoundSocketThatCannotBindIsNotKept) {
    const double first = Call("network_create_socket_ext", {make_real(0), make_real(0)});
    // The first socket was bound to port 0, so the port the system chose is read back for the
    // second one to ask for.
    const int taken = Net_SlotSocket(int32_t(first))->LocalPort();
    // A listening socket on the same port makes the second bind fail, even with SO_REUSEADDR.
    ASSERT_EQ(listen(Net_SlotSocket(int32_t(first))->handle, 1), 0);
    EXPECT_EQ(Call("network_create_socket_ext", {make_real(0), make_real(taken)}), -1);
    // The slot taken for the second socket was given back when its bind failed.
    EXPECT_EQ(Net_UsedSlotCount(), 1);
    EXPECT_NE(consoles.debug.text.find("Can't bind port even with SO_REUSEADDR\n"), std::string::npos);
}

} // namespace NetBuiltinsTest
