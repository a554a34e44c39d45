// The debugger link's tests against a fake IDE on 127.0.0.1: the IDE's side of the wire (requests,
// code packets, replies read front to back), a fixture with a debug server, two assembled code
// entries (main calls scr_seven: 1 + 7) and a connected IDE, and the IDE's wait for a held game.
#pragma once

#include "core/vm/VM_TestSupport.h"
#include "net/Net_TestSupport.h"

#include "core/vm/VM_Buffer.h"
#include "core/vm/VM_Debugger.h"
#include "devtools/Debug_Breakpoints.h"
#include "devtools/Debug_Link.h"
#include "devtools/Debug_Writers.h"
#include "world/Run_Main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace debug_test {

// ---- the fake IDE's wire --------------------------------------------------------------------------

struct Request {
    std::vector<uint8_t> bytes;
    Request& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Request& U64(uint64_t v) { return U32(static_cast<uint32_t>(v)).U32(static_cast<uint32_t>(v >> 32)); }
    Request& Text(const std::string& text) {
        U32(static_cast<uint32_t>(text.size() + 1));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
    Request& Append(const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    // The framed request: {magic, 44, size, command, arguments}.
    std::vector<uint8_t> Framed(uint32_t command) const {
        Request framed;
        framed.U32(DEBUG_MAGIC).U32(DEBUG_REQUEST_WORD).U32(static_cast<uint32_t>(16 + bytes.size())).U32(command);
        return framed.Append(bytes).bytes;
    }
};

// A code packet holding `code` with no references.
inline std::vector<uint8_t> CodePacket(const std::vector<uint8_t>& code) {
    Request packet;
    packet.Text("watch").U32(static_cast<uint32_t>(code.size())).Append(code);
    return packet.U32(0).U32(0).U32(0).U32(0).bytes;
}

inline uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t word = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&word, bytes.data() + at, 4);
    return word;
}
inline uint64_t LongAt(const std::vector<uint8_t>& bytes, size_t at) {
    return WordAt(bytes, at) | (static_cast<uint64_t>(WordAt(bytes, at + 4)) << 32);
}

// One whole reply {magic, size, command, ...} from the IDE's socket (empty when none comes).
inline std::vector<uint8_t> ReadReply(int handle) {
    std::vector<uint8_t> reply = net_test::ReadBytes(handle, 12);
    if (reply.size() < 12 || WordAt(reply, 4) < 12 || WordAt(reply, 4) > (1u << 26)) return reply;
    const std::vector<uint8_t> rest = net_test::ReadBytes(handle, WordAt(reply, 4) - 12);
    reply.insert(reply.end(), rest.begin(), rest.end());
    return reply;
}

inline bool Readable(int handle) {
    pollfd waiting{handle, POLLIN, 0};
    return poll(&waiting, 1, 0) > 0;
}

// A reply read front to back.
struct Cursor {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    uint32_t Word() {
        const uint32_t word = WordAt(bytes, at);
        at += 4;
        return word;
    }
    uint16_t Half() {
        uint16_t half = 0;
        if (at + 2 <= bytes.size()) std::memcpy(&half, bytes.data() + at, 2);
        at += 2;
        return half;
    }
    double Real() {
        double value = 0;
        if (at + 8 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 8);
        at += 8;
        return value;
    }
    std::string Text() {
        const uint32_t length = Word();
        if (length == 0 || at + length > bytes.size()) return "<bad text>";
        std::string text(reinterpret_cast<const char*>(bytes.data()) + at, length - 1);
        at += length;
        return text;
    }
    bool AtEnd() const { return at == bytes.size(); }
};

// ---- the fixture ----------------------------------------------------------------------------------

class LinkTest : public vm_test::VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        savedInfo = Run_GameInfo();
        RunGameInfo info = savedInfo;
        info.version2 = true;
        info.debug = 0;
        Run_SetGameInfo(info);
        savedRunning = Run_GetRunning();
        Run_SetRunning(1);
        ASSERT_TRUE(Debug_StartServer(0));
        port = Debug_ServerPort();
        ASSERT_GT(port, 0);
        symbols.functions["scr_seven"] = FUNCTION_ID_SCRIPT_BASE;
        seven = AddCode("scr_seven", "push.d 7\nconv.d.v\nret.v");
        AddScript("scr_seven", seven);
        // 1 + scr_seven(): five instructions, the call the third.
        main = AddCode("main", "push.d 1\nconv.d.v\ncall.i scr_seven 0\nadd.v.v\nret.v");
    }
    void TearDown() override {
        if (ide.joinable()) ide.join();
        if (handle >= 0) close(handle);
        Debug_Shutdown();
        Run_SetDebuggerPaused(false);
        Run_SetRunning(savedRunning);
        Run_SetGameInfo(savedInfo);
        VMTest::TearDown();
    }

    // Connects the IDE and logs it in (the game serves it with its per-frame tick).
    void Connect() {
        handle = net_test::ConnectTcp(port);
        ASSERT_GE(handle, 0);
        Serve();
        ASSERT_EQ(net_test::ReadBytes(handle, 18).size(), 18u) << "the greeting";
        net_test::SendBytes(handle, net_test::Words({0x4E7A1C93u, 0x82D65F07u, 16, 0}));
        Serve();
        ASSERT_EQ(net_test::ReadBytes(handle, 12), net_test::Words({0xDEAFBEADu, 0xF00DBEEBu, 12}));
        ASSERT_TRUE(Debug_IsConnected());
    }
    // Ticks until the IDE has something to read (or a few hundred ticks went by).
    void Serve() {
        for (int i = 0; i < 200 && !Readable(handle); ++i) {
            Debug_Tick();
            if (!Readable(handle)) poll(nullptr, 0, 1);
        }
    }
    void Send(uint32_t command, const Request& arguments = {}) {
        net_test::SendBytes(handle, arguments.Framed(command));
    }
    std::vector<uint8_t> Ask(uint32_t command, const Request& arguments = {}) {
        Send(command, arguments);
        Serve();
        return ReadReply(handle);
    }
    // The first byte offset of instruction `n` of code entry `code`.
    uint32_t OffsetOf(int32_t code, int32_t n) const {
        const vm_test::Entry& entry = vm_test::Table().entries[static_cast<size_t>(code)];
        VMBuffer words(entry.bytes.data(), static_cast<int32_t>(entry.bytes.size()), 0, 0);
        words.BuildDispatch();
        return words.m_instructions[n].offset;
    }
    uint64_t Address(int32_t code, int32_t n) const { return Debug_CodeHandle(code, OffsetOf(code, n)); }
    void SetBreakpoint(uint64_t address, bool set, const std::vector<uint8_t>& condition = {}) {
        Request arguments;
        arguments.U32(1).U64(address).U32(set ? 1 : 0).U32(static_cast<uint32_t>(condition.size())).Append(condition);
        Send(DEBUG_BREAKPOINTS, arguments);
        // A request with no reply: a batch after it shows it was served.
        EXPECT_EQ(Ask(DEBUG_BATCH, Request().U32(0)).size(), 16u);
    }

    RunGameInfo savedInfo{};
    int savedRunning = 0;
    int port = -1;
    int handle = -1;
    int32_t seven = -1;
    int32_t main = -1;
    std::thread ide;
};

// Where the game is held, as the state command shows it: the code's handle and the offset.
struct HeldAt {
    uint64_t code = 0;
    uint32_t offset = 0;
    bool operator==(const HeldAt&) const = default;
};

// The IDE on its own thread while the game runs: asks the state until the game is held (at a
// stop other than `previous`), up to a few thousand times.
inline HeldAt WaitHeld(int handle, const HeldAt& previous) {
    for (int attempt = 0; attempt < 5000; ++attempt) {
        Request flags;
        flags.U32(0);
        net_test::SendBytes(handle, flags.Framed(DEBUG_STATE));
        const std::vector<uint8_t> reply = ReadReply(handle);
        if (reply.size() < 40) return {};
        if (WordAt(reply, 12) == 1) {
            const HeldAt at{LongAt(reply, 28), WordAt(reply, 36)};
            if (!(at == previous)) return at;
        }
        poll(nullptr, 0, 1);
    }
    return {};
}

} // namespace debug_test
