// The networking subsystem in the program: the services and hooks the program installs, and a
// game run end to end under an X server that connects a socket to the test, gets a packet through
// its networking event, sends it back, asks the test's HTTP server for a page and ends when the
// answer's event arrives.
#include "app/Main_Network.h"
#include "app/Main_Services.h"
#include "ds/Async_Requests.h"
#include "net/Net_Functions.h"
#include "net/Net_Hooks.h"
#include "net/Net_Socket.h"
#include "net/Net_Table.h"
#include "resources/Background_Main.h"
#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Main.h"
#include "support/Http_TestServer.h"
#include "support/Loopback_Sockets.h"
#include "world/Step_Main.h"

#include "app/Runner_Process.h"
#include "gamefile/GameFile_Writer.h"
#include "support/Hooks_Edit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace RunnerNetworkTest {

// Filled by the recording performEvent hook that the stage test installs, and emptied in SetUp so
// that a test sees its own events alone.
std::vector<std::string> g_order;

// These tests run in the test process itself, where the hooks, the socket table and the pending
// requests are process-wide, so they are reset both before and after a test.
class NetworkWiring : public ::testing::Test {
protected:
    void SetUp() override {
        ReplaceWorldHooks(&WorldHooks::step, {});
        Net_ResetTable();
        Async_ResetRequests();
        g_order.clear();
    }
    // Edits copies of the two hook sets and clears just performEvent and httpGet, so the other
    // hooks stay as they were set.
    void TearDown() override {
        ReplaceWorldHooks(&WorldHooks::step, {});
        NetHooks hooks = Net_Hooks();
        hooks.performEvent = nullptr;
        Net_SetHooks(hooks);
        ResourcesHooks resources = Resources_Hooks();
        resources.httpGet = nullptr;
        Resources_SetHooks(resources);
        Net_ResetTable();
        Async_ResetRequests();
    }
};

TEST_F(NetworkWiring, TheStepsNetworkStageRunsTheSocketTable) {
    Main_InstallNetworkHooks();
    const StepHooks& hooks = World_Hooks().step;
    ASSERT_NE(hooks.network, nullptr);
    ASSERT_NE(hooks.httpTick, nullptr);
    // A UDP socket with a datagram waiting: the stage reads it and performs its event.
    const int32_t slot = Network_CreateSocketExt(1, 0);
    // Set after Main_InstallNetworkHooks, so the recorder is the hook in place when the stage
    // runs, whatever the install put there.
    NetHooks net = Net_Hooks();
    net.performEvent = [](int32_t) { g_order.push_back("event"); };
    Net_SetHooks(net);
    const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = loopback::Address(Net_SlotSocket(slot)->LocalPort());
    // The datagram waits in the receiving socket's queue, so the sender can be closed before the
    // stage reads it.
    sendto(sender, "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    close(sender);
    hooks.network();
    EXPECT_EQ(g_order, (std::vector<std::string>{"event"}));
}

TEST_F(NetworkWiring, TheProgramsShutdownStepDestroysEverySocket) {
    const RunnerServices services = Main_RunnerServices();
    // The shutdown steps are an array indexed by the enum's value. Going through
    // Main_RunnerServices tests the program's own table rather than a direct call to the socket
    // code.
    const MainHook step = services.shutdown[static_cast<int>(MainShutdownStep::Sockets)];
    ASSERT_NE(step, nullptr);
    Network_CreateSocket(1);
    // The server takes a slot of the same table as the client socket, hence two used slots before
    // the step and none after it.
    Network_CreateServer(0, 0, 4, false);
    EXPECT_EQ(Net_UsedSlotCount(), 2);
    step();
    EXPECT_EQ(Net_UsedSlotCount(), 0);
}

TEST_F(NetworkWiring, SpritesFromAUrlAreFetchedByTheHttpClient) {
    Main_InstallNetworkHooks();
    Sprite_Init();
    EXPECT_EQ(Async_PendingCount(), 0);
    // An index comes back while the request is still pending, so the test needs no answer from the
    // address, just the count going from 0 to 1.
    const int32_t index = Sprite_Add("http://127.0.0.1:9/none.png", 1, false, false, false, false, 0, 0);
    EXPECT_GE(index, 0);
    EXPECT_EQ(Async_PendingCount(), 1) << "a request, not \"no HTTP client\"";
    Main_RunnerServices().shutdown[static_cast<int>(MainShutdownStep::Sockets)]();
    Async_ResetRequests();
    Sprite_FreeAll();
}

// ---- end to end ---------------------------------------------------------------------------------

std::vector<uint8_t> Frame(const std::string& payload) {
    std::vector<uint8_t> bytes;
    // The header is three 32-bit words written low byte first, then the payload. A 5-byte payload
    // gives 17 bytes: DE C0 AD DE, 0C 00 00 00, 05 00 00 00 and the five bytes.
    for (uint32_t word : {0xDEADC0DEu, 12u, static_cast<uint32_t>(payload.size())}) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

class RunnerNetworkEndToEnd : public runner_process::ProgramInFolderTest {
protected:
    RunnerNetworkEndToEnd() : ProgramInFolderTest("runner_e2e_game", "runner_network") {}
};

TEST_F(RunnerNetworkEndToEnd, AGameTalksToTheTestOverASocketAndHttp) {
    if (!runner_process::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    runner_process::XvfbServer display;
    ASSERT_FALSE(display.Display().empty());

    gamefile::Writer writer;
    writer.Header({.version = 16, .game_name = "e2e_network", .room_order = {0}});
    writer.Options({});
    const std::vector<uint8_t> stub = {0, 0, 0, 0};
    // The position in this list is the code index that the objects refer to: obj_net's events name
    // 3, 4 and 5, the last three entries. Adding or moving an entry means changing those numbers.
    // The bodies are four zero bytes, so what the events do comes from the program, not from the
    // game file.
    writer.Code({{.name = "vtl_Object_obj_counter_Step_0", .bytecode = stub},
                 {.name = "vtl_Object_obj_caller_Create_0", .bytecode = stub},
                 {.name = "vtl_Object_obj_files_Other_2", .bytecode = stub},
                 {.name = "vtl_Object_obj_net_Create_0", .bytecode = stub},
                 {.name = "vtl_Object_obj_net_Other_68", .bytecode = stub},
                 {.name = "vtl_Object_obj_net_Other_62", .bytecode = stub}});
    writer.Objects({{.name = "obj_net", .events = {{0, 0, {3}}, {7, 68, {4}}, {7, 62, {5}}}}});
    writer.Rooms({{.name = "rm_net", .speed = 60, .instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}}}});
    Write("net.win", writer.Build());

    HttpTestServer server;
    HttpTestServer::Response page;
    page.body = "hello from the test";
    server.Route("/hello", page);

    // Listening starts before the runner does, so the game's connection finds an open port, whose
    // number is handed over in E2E_NET_PORT.
    const int listener = loopback::Listen(1);
    // The peer: sends one packet and reads what the game sends back.
    std::string echoed;
    // RunRunner returns only when the program has ended, so the peer needs a thread of its own to
    // answer meanwhile.
    std::thread peer([listener, &echoed] {
        pollfd waiting{listener, POLLIN, 0};
        // The time limit lets the thread end, and the join below return, even when the game never
        // connects.
        if (poll(&waiting, 1, 60000) <= 0) return;
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        // The length 5 takes in the terminating zero of "ping", which is why the game reports 5
        // bytes of data.
        const std::vector<uint8_t> ping = Frame(std::string("ping", 5));
        // With MSG_NOSIGNAL a connection the game has already closed gives an error here instead
        // of a SIGPIPE that would end the test process.
        send(connection, ping.data(), ping.size(), MSG_NOSIGNAL);
        char piece[256];
        // TCP may deliver the echo in pieces, so reading goes on until the game closes its end, an
        // error occurs or a minute passes in silence.
        for (;;) {
            pollfd readable{connection, POLLIN, 0};
            if (poll(&readable, 1, 60000) <= 0) break;
            const ssize_t n = recv(connection, piece, sizeof piece, 0);
            if (n <= 0) break;
            echoed.append(piece, static_cast<size_t>(n));
        }
        close(connection);
    });

    const runner_process::RunResult result = runner_process::RunRunner(
        program, folder, {"-output", "out.txt", "-game", "net.win"},
        {"DISPLAY=" + display.Display(), "RUNNER_NO_DIALOGS=1", "SDL_AUDIODRIVER=dummy",
         "XDG_DATA_HOME=" + folder + "/data", "E2E_NET_PORT=" + std::to_string(loopback::BoundPort(listener)),
         "E2E_HTTP_URL=" + server.Url("/hello"), "ASAN_OPTIONS=detect_leaks=0"});
    // The join comes before echoed is read, since the thread writes to it, and before the listener
    // it polls is closed.
    peer.join();
    close(listener);
    const std::string logged = result.output + Read("out.txt");
    EXPECT_EQ(result.exitCode, 0) << logged;
    const size_t connect = result.output.find("e2e net connect 0\n");
    const size_t data = result.output.find("e2e net data 5 ping\n");
    const size_t http = result.output.find("e2e http 200 hello from the test\n");
    EXPECT_NE(connect, std::string::npos) << logged;
    EXPECT_NE(data, std::string::npos) << logged;
    EXPECT_NE(http, std::string::npos) << logged;
    // The positions in the output show the order of the events: connection, then packet, then the
    // HTTP answer.
    EXPECT_LT(connect, data);
    EXPECT_LT(data, http);
    const std::vector<uint8_t> expected = Frame(std::string("ping", 5));
    // Header and payload are compared together, so the game's packet must carry the same 12 header
    // bytes as the one it received.
    EXPECT_EQ(echoed, std::string(expected.begin(), expected.end())) << "the game sent the packet back";
    EXPECT_EQ(server.Requests().size(), 1u);
}

} // namespace RunnerNetworkTest
