// Shared by the socket tests: a fixture that empties the socket table, keeps the networking
// events it sees (their maps' entries in order, and their buffers' bytes), drives the network
// clock by hand, and plain POSIX peers on 127.0.0.1 for the other end of a connection.
#pragma once

#include "net/Net_Hooks.h"
#include "support/Async_FakeMaps.h"
#include "support/Console_Capture.h"
#include "support/Loopback_Sockets.h"

#include "core/Error_Runtime.h"
#include "ds/Buffer_Table.h"
#include "net/Net_Block.h"
#include "net/Net_Reliable.h"
#include "net/Net_Table.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace net_test {

// One networking event as the game saw it.
struct SeenEvent {
    std::vector<std::pair<std::string, std::string>> entries; // in the order added
    std::vector<uint8_t> bytes;                               // the data event's buffer

    std::string Get(const std::string& key) const {
        for (const auto& [k, v] : entries) {
            if (k == key) return v;
        }
        return "<none>";
    }
    int Number(const std::string& key) const { return std::stoi(Get(key)); }
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& entry : entries) keys.push_back(entry.first);
        return keys;
    }
};

struct NetWorld {
    static NetWorld*& Current() {
        static NetWorld* current = nullptr;
        return current;
    }
    std::vector<SeenEvent> events;
    // Run inside each event (a script's reaction), after the event is recorded.
    std::function<void(const SeenEvent&)> onEvent;
    int64_t now = 0;
    std::vector<std::string> errors;

    static void Perform(int32_t map) {
        NetWorld* world = Current();
        async_test::FakeMaps* maps = async_test::FakeMaps::Current();
        SeenEvent seen;
        if (maps != nullptr && async_test::FakeMaps::Valid(map)) {
            const auto& values = maps->maps[static_cast<size_t>(map)];
            for (const std::string& key : maps->order[static_cast<size_t>(map)])
                seen.entries.emplace_back(key, values.at(key));
        }
        const std::string buffer = seen.Get("buffer");
        if (buffer != "<none>") {
            if (const IBuffer* found = Buffer_Get(std::stoi(buffer)))
                seen.bytes.assign(found->GetData(), found->GetData() + found->GetSize());
        }
        world->events.push_back(seen);
        if (world->onEvent) world->onEvent(world->events.back());
    }
    static int64_t Clock() { return Current()->now; }
    static void CollectError(const char* message) { Current()->errors.emplace_back(message); }
};

class NetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        NetWorld::Current() = &world;
        Net_ResetTable();
        Rely_Reset();
        NetHooks hooks = Net_Hooks();
        hooks.performEvent = &NetWorld::Perform;
        Net_SetHooks(hooks);
        Net_SetClock(&NetWorld::Clock);
        previousReporter = Error_SetReporter(&NetWorld::CollectError);
    }
    void TearDown() override {
        world.onEvent = nullptr;
        for (int32_t id : buffers) Buffer_Delete(id);
        Net_ResetTable();
        // With every socket gone, no receive block holds anything above its first size.
        EXPECT_EQ(Net_PendingBytes(), 0);
        Net_SetPendingBudget(0);
        Rely_Reset();
        NetHooks hooks = Net_Hooks();
        hooks.performEvent = nullptr;
        Net_SetHooks(hooks);
        Net_SetClock(nullptr);
        Net_SetPacketLogging(false);
        Error_SetReporter(previousReporter);
        NetWorld::Current() = nullptr;
    }

    // The events of one type seen so far.
    std::vector<SeenEvent> EventsOfType(int type) const {
        std::vector<SeenEvent> found;
        for (const SeenEvent& event : world.events) {
            if (event.Get("type") == std::to_string(type)) found.push_back(event);
        }
        return found;
    }

    // Runs steps until the condition holds (at most about ten seconds of steps, a failure).
    template <typename Condition>
    bool ProcessUntil(Condition condition) {
        for (int step = 0; step < 10000; ++step) {
            Network_Process();
            if (condition()) return true;
            poll(nullptr, 0, 1);
        }
        ADD_FAILURE() << "the condition never held";
        return false;
    }

    // A buffer of the table holding the text's bytes (deleted after the test); its id.
    int32_t TextBuffer(const std::string& text) {
        const int32_t id = Buffer_Create(static_cast<int>(text.size()), 0, 1);
        if (!text.empty()) std::memcpy(Buffer_Get(id)->GetData(), text.data(), text.size());
        buffers.push_back(id);
        return id;
    }

    std::vector<int32_t> buffers;
    ConsoleCapture consoles;
    async_test::FakeMaps maps;
    NetWorld world;
    ErrorReporter previousReporter = nullptr;
};

// ---- plain POSIX peers --------------------------------------------------------------------------

inline sockaddr_in Loopback(int port) {
    return loopback::Address(port);
}

inline int LocalPort(int handle) {
    return loopback::BoundPort(handle);
}

// A TCP socket of the test connected to 127.0.0.1 at the port (blocking), or -1.
inline int ConnectTcp(int port) {
    const int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = Loopback(port);
    if (connect(handle, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        close(handle);
        return -1;
    }
    const int on = 1;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return handle;
}

// A listening TCP socket of the test on 127.0.0.1 at a port the system picks.
inline int ListenTcp(int backlog = 8) {
    return loopback::Listen(backlog);
}

inline int AcceptTcp(int listener) {
    pollfd waiting{listener, POLLIN, 0};
    if (poll(&waiting, 1, 10000) <= 0) return -1;
    return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// A UDP socket of the test bound to 127.0.0.1 at a port the system picks.
inline int BindUdp() {
    return loopback::Bound(SOCK_DGRAM);
}

// Sends all the bytes; stops when the peer takes nothing for ten seconds (a failure, never a
// timing the test depends on), so a thread that sends to a peer that stopped reading still ends.
inline void SendBytes(int handle, const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd writable{handle, POLLOUT, 0};
        if (poll(&writable, 1, 10000) <= 0) return;
        const ssize_t n = send(handle, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

inline void SendDatagram(int handle, int port, const std::vector<uint8_t>& bytes) {
    const sockaddr_in to = Loopback(port);
    sendto(handle, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// Exactly `count` bytes from the socket; fewer when the peer closes or nothing comes for ten
// seconds (a failure, never a timing the test depends on).
inline std::vector<uint8_t> ReadBytes(int handle, size_t count) {
    std::vector<uint8_t> bytes;
    while (bytes.size() < count) {
        pollfd waiting{handle, POLLIN, 0};
        if (poll(&waiting, 1, 10000) <= 0) break;
        uint8_t piece[4096];
        const ssize_t n = recv(handle, piece, std::min(sizeof piece, count - bytes.size()), 0);
        if (n <= 0) break;
        bytes.insert(bytes.end(), piece, piece + n);
    }
    return bytes;
}

// The next datagram waiting on the socket (empty when none came within ten seconds), and its
// sender's port.
inline std::vector<uint8_t> ReadDatagram(int handle, int* fromPort = nullptr) {
    pollfd waiting{handle, POLLIN, 0};
    if (poll(&waiting, 1, 10000) <= 0) return {};
    std::vector<uint8_t> bytes(65536);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = recvfrom(handle, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (fromPort != nullptr) *fromPort = ntohs(from.sin_port);
    return bytes;
}

// True when nothing is waiting on the socket right now.
inline bool NothingWaiting(int handle) {
    pollfd waiting{handle, POLLIN, 0};
    return poll(&waiting, 1, 0) == 0;
}

inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
    return bytes;
}

inline std::vector<uint8_t> Frame(const std::string& payload) {
    std::vector<uint8_t> bytes = Words({0xDEADC0DEu, 12, static_cast<uint32_t>(payload.size())});
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace net_test
