// The debugger link in the program: "runner -debugger <port> -debuggerwait" listens on 127.0.0.1,
// holds the game until the IDE releases it, and answers the IDE over a real loopback socket.
#include "Runner_Process.h"

#include "app/Main_CommandLine.h"
#include "gamefile/GameFile_Writer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace RunnerDebuggerTest {

// Leaves the port at zero in the bind, so the kernel picks an unused loopback port, and
// getsockname reads the number back. The socket is closed before returning so that the runner can
// bind the same port itself.
int FreePort() {
    const int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(handle, reinterpret_cast<const sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    getsockname(handle, reinterpret_cast<sockaddr*>(&at), &length);
    close(handle);
    return ntohs(at.sin_port);
}

// Connects to 127.0.0.1 at the port, trying again while the runner starts (up to a minute).
int ConnectWhenListening(int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int attempt = 0; attempt < 6000; ++attempt) {
        // Each attempt takes a new socket, because POSIX leaves a socket's state unspecified after
        // a failed connect.
        const int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(handle, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return handle;
        close(handle);
        // With no descriptors this poll is a plain 10 ms sleep; 6000 of them make up the minute.
        poll(nullptr, 0, 10);
    }
    return -1;
}

// Gathers pieces until `count` bytes are in. Thirty seconds of silence, a closed connection or an
// error ends it early with what has arrived, so callers must check the size. Each recv is capped
// at the bytes still wanted, which leaves the start of the next message in the socket.
std::vector<uint8_t> ReadExactly(int handle, size_t count) {
    std::vector<uint8_t> bytes;
    while (bytes.size() < count) {
        pollfd waiting{handle, POLLIN, 0};
        if (poll(&waiting, 1, 30000) <= 0) break;
        uint8_t piece[4096];
        const ssize_t n = recv(handle, piece, std::min(sizeof piece, count - bytes.size()), 0);
        if (n <= 0) break;
        bytes.insert(bytes.end(), piece, piece + n);
    }
    return bytes;
}

// Lays each word out least significant byte first, whatever the host's order: 44 becomes 2C 00 00
// 00.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    return bytes;
}

// Gives 0 when fewer than four bytes remain at `at`, so a short reply fails a comparison instead
// of being read past its end.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t word = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

// MSG_NOSIGNAL turns a send to a closed connection into an error return; SIGPIPE would end the
// whole test process.
void SendAll(int handle, const std::vector<uint8_t>& bytes) {
    send(handle, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Reads one framed reply: a 12-byte header whose second word is the length of the whole reply,
// header included. A length of 16 therefore means 4 more bytes. A length of 12 or less, or of 64
// MiB or more, returns the header alone rather than waiting for a body.
std::vector<uint8_t> Reply(int handle) {
    std::vector<uint8_t> reply = ReadExactly(handle, 12);
    if (reply.size() == 12 && WordAt(reply, 4) > 12 && WordAt(reply, 4) < (1u << 26)) {
        const std::vector<uint8_t> rest = ReadExactly(handle, WordAt(reply, 4) - 12);
        reply.insert(reply.end(), rest.begin(), rest.end());
    }
    return reply;
}

constexpr uint32_t kMagic = 0xBE11C0DEu;

TEST(RunnerDebugger, TheOptionsAreRead) {
    MainSettings settings;
    MainParameters parameters;
    Main_ParseOptions("runner -game g.win -debugger 6502 -debuggerwait", settings, parameters);
    EXPECT_EQ(settings.debuggerPort, 6502);
    EXPECT_TRUE(settings.debuggerWait);
    // The same settings object is parsed again, so this shows that absent options go back to -1
    // and false instead of keeping the earlier values.
    Main_ParseOptions("runner -game g.win", settings, parameters);
    EXPECT_EQ(settings.debuggerPort, -1);
    EXPECT_FALSE(settings.debuggerWait);
}

class RunnerDebuggerEndToEnd : public runner_process::ProgramInFolderTest {
protected:
    RunnerDebuggerEndToEnd() : ProgramInFolderTest("runner", "runner_debugger") {}
};

TEST_F(RunnerDebuggerEndToEnd, AHeldGameIsInspectedAndReleasedByAnIdeOnTheLoopback) {
    gamefile::Writer writer;
    writer.Header({.version = 16, .game_name = "e2e_debugger", .room_order = {0}});
    writer.Options({});
    writer.Code({{.name = "create", .bytecode = {0, 0, 0, 0x9D}}});
    writer.Objects({{.name = "obj_held", .events = {{0, 0, {0}}}}});
    writer.Rooms({{.name = "rm_held", .instances = {{.x = 8, .y = 8, .object = 0, .id = 100001}}}});
    Write("held.win", writer.Build());

    const int port = FreePort();
    std::vector<uint8_t> greeting, login, batch, state, structure;
    // The IDE's side needs its own thread because RunRunner returns only once the process has
    // ended, and the held game ends only after this thread releases it. If no connection is made
    // the vectors stay empty and the checks below fail.
    std::thread ide([&] {
        const int handle = ConnectWhenListening(port);
        if (handle < 0) return;
        greeting = ReadExactly(handle, 18);
        SendAll(handle, Words({0x4E7A1C93u, 0x82D65F07u, 16, 0}));
        login = ReadExactly(handle, 12);
        // In a request the third word is the total length in bytes and the fourth the command:
        // five words make 20. A reply carries its length second and the command third.
        SendAll(handle, Words({kMagic, 44, 20, 19, 0}));
        batch = Reply(handle);
        SendAll(handle, Words({kMagic, 44, 20, 11, 0}));
        state = Reply(handle);
        SendAll(handle, Words({kMagic, 44, 16, 2}));
        structure = Reply(handle);
        // Released: the headless run sets up its first room and ends.
        SendAll(handle, Words({kMagic, 44, 16, 4}));
        // Waits for the runner to close its end, or for 30 seconds, before closing this one; the
        // byte itself is not used.
        ReadExactly(handle, 1);
        close(handle);
    });
    const runner_process::RunResult result = runner_process::RunRunner(
        program, folder,
        {"-headless", "-output", "out.txt", "-game", "held.win", "-debugger", std::to_string(port), "-debuggerwait"},
        {"XDG_DATA_HOME=" + folder + "/data"});
    // The vectors are written by the thread without a lock, so they may be read only after this
    // join.
    ide.join();
    const std::string logged = result.output + Read("out.txt");
    EXPECT_EQ(result.exitCode, 0) << logged;
    EXPECT_NE(logged.find("Debugger listening on 127.0.0.1 port " + std::to_string(port)), std::string::npos) << logged;
    EXPECT_NE(logged.find("...Waiting for debugger to connect...\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Debugger connected\n"), std::string::npos) << logged;
    EXPECT_EQ(greeting.size(), 18u);
    EXPECT_EQ(login, Words({0xDEAFBEADu, 0xF00DBEEBu, 12}));
    EXPECT_EQ(batch, Words({kMagic, 16, 19, 0}));
    // An assertion, not an expectation: the words checked below reach up to byte 32 of the reply.
    ASSERT_GE(state.size(), 36u);
    EXPECT_EQ(WordAt(state, 8), 11u);
    EXPECT_EQ(WordAt(state, 12), 1u) << "held until released";
    EXPECT_EQ(WordAt(state, 28), 0xFFFFFFFFu) << "held outside code";
    ASSERT_GE(structure.size(), 12u);
    EXPECT_EQ(WordAt(structure, 0), kMagic);
    EXPECT_EQ(WordAt(structure, 4), structure.size());
    EXPECT_EQ(WordAt(structure, 8), 2u);
}

} // namespace RunnerDebuggerTest
