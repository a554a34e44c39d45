// Shared by the HTTP tests: a fixture that keeps the asynchronous events the stage raises (their
// maps' entries in order), runs the HTTP check and the stage until the wanted events arrived, and
// leaves the client and the request list as it found them. The other end is the test server of
// tests/support (Http_TestServer.h).
#pragma once

#include "support/Async_FakeMaps.h"
#include "support/Console_Capture.h"
#include "support/Http_TestServer.h"

#include "ds/Async_Requests.h"
#include "net/Http_Client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <string>
#include <utility>
#include <vector>

namespace http_test {

struct SeenAsync {
    int32_t sub = 0;
    std::vector<std::pair<std::string, std::string>> entries;

    std::string Get(const std::string& key) const {
        for (const auto& [k, v] : entries) {
            if (k == key) return v;
        }
        return "<none>";
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& entry : entries) keys.push_back(entry.first);
        return keys;
    }
    // A completion rather than a progress event (which has no "result").
    bool Completion() const { return Get("result") != "<none>" || Get("filename") != "<none>"; }
};

// The hand-driven clock of the HTTP time-outs (read by the request threads).
inline std::atomic<int64_t>& HttpTestClock() {
    static std::atomic<int64_t> now{0};
    return now;
}
inline int64_t HttpTestClockNow() {
    return HttpTestClock().load();
}

class HttpFixture : public ::testing::Test {
protected:
    static std::vector<SeenAsync>*& Seen() {
        static std::vector<SeenAsync>* seen = nullptr;
        return seen;
    }
    static void Perform(int32_t sub, int32_t map) {
        SeenAsync event;
        event.sub = sub;
        async_test::FakeMaps* maps = async_test::FakeMaps::Current();
        if (maps != nullptr && async_test::FakeMaps::Valid(map)) {
            const auto& values = maps->maps[static_cast<size_t>(map)];
            for (const std::string& key : maps->order[static_cast<size_t>(map)])
                event.entries.emplace_back(key, values.at(key));
        }
        Seen()->push_back(event);
    }

    void SetUp() override {
        Async_ResetRequests();
        Seen() = &events;
        HttpTestClock() = 0;
        Http_SetClock(&HttpTestClockNow);
    }
    void TearDown() override {
        Http_Shutdown();
        Async_ResetRequests();
        Http_SetClock(nullptr);
        Http_SetBodyCap(0);
        Http_SetTrustedCertificates(nullptr);
        Http_SetThreadLauncher(nullptr);
        Seen() = nullptr;
    }

    // One asynchronous stage: the HTTP check, then the pending list's walk.
    void Stage() {
        Http_Tick();
        Async_ProcessRequests(&HttpFixture::Perform);
    }
    std::vector<SeenAsync> Completions() const {
        std::vector<SeenAsync> done;
        for (const SeenAsync& event : events) {
            if (event.Completion()) done.push_back(event);
        }
        return done;
    }
    // Runs stages until `count` requests have completed (ten seconds of stages at most, then a
    // failure).
    std::vector<SeenAsync> RunUntilCompleted(size_t count) {
        for (int stage = 0; stage < 10000; ++stage) {
            Stage();
            if (Completions().size() >= count) return Completions();
            poll(nullptr, 0, 1);
        }
        ADD_FAILURE() << "only " << Completions().size() << " of " << count << " requests completed";
        return Completions();
    }
    // The single completion of one request.
    SeenAsync RunOne() {
        const std::vector<SeenAsync> done = RunUntilCompleted(1);
        return done.empty() ? SeenAsync{} : done.back();
    }

    ConsoleCapture consoles;
    async_test::FakeMaps maps;
    std::vector<SeenAsync> events;
};

} // namespace http_test
