// The Steam tests' ground: the fake client library (tests/support/steam_fake) placed beside a
// pretend executable in a folder of the test's own, the binding started on it, the debug
// console captured, and the asynchronous events the Steam modules post read back as text.
#pragma once

#include "steam/Steam_Hooks.h"
#include "support/Builtin_ListCaller.h"
#include "support/Builtin_Results.h"
#include "support/Console_Capture.h"
#include "support/Text_Count.h"
#include "support/steam_fake/Steam_FakeControl.h"

#include "ds/Async_Requests.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "platform/File_SaveArea.h"
#include "steam/Steam_Binding.h"
#include "steam/Steam_Callbacks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace steam_test {

// The folder the pretend executable lives in (what the binding is told).
inline std::string& ExecutableFolder() {
    static std::string folder;
    return folder;
}
inline std::string ExecutablePath() {
    return ExecutableFolder() + "/runner";
}

// A value of an event map as text: "12" for a number, "\"text\"" for a string, "i64:12" for a
// 64-bit integer, "[...]" for a nested list of maps.
struct EventMap;
struct EventValue {
    std::string text;
    std::vector<EventMap> nested; // a nested list's maps
};
struct EventMap {
    int32_t sub = 0;
    std::map<std::string, EventValue> values;

    bool Has(const std::string& key) const { return values.count(key) != 0; }
    std::string operator[](const std::string& key) const {
        auto found = values.find(key);
        return found != values.end() ? found->second.text : "<missing>";
    }
};

inline EventMap ReadMap(int32_t id);

inline EventValue Describe(const RValue& value) {
    EventValue described;
    char text[64];
    switch (RValue_Kind(value)) {
    case VALUE_STRING:
        described.text = std::string("\"") + (RValue_GetText(value) != nullptr ? RValue_GetText(value) : "") + "\"";
        break;
    case VALUE_INT64:
        described.text = "i64:" + std::to_string(value.i64);
        break;
    case VALUE_REAL:
        if ((value.kind & KIND_MARK_DS_LIST) != 0) {
            described.text = "[list]";
            if (CDS_List* list = DS_ListTable().Get(static_cast<int32_t>(value.real))) {
                for (int i = 0; i < list->Size(); ++i)
                    described.nested.push_back(ReadMap(static_cast<int32_t>(list->GetItem(i)->real)));
            }
            break;
        }
        std::snprintf(text, sizeof text, "%.17g", value.real);
        described.text = text;
        break;
    default:
        described.text = "kind " + std::to_string(RValue_Kind(value));
    }
    return described;
}

inline EventMap ReadMap(int32_t id) {
    EventMap read;
    const CDS_Map* map = DS_MapFromIndex(id);
    if (map == nullptr) return read;
    map->ForEach([&read](const CDS_MapEntry& entry) {
        const char* key = RValue_GetText(entry.key);
        read.values[key != nullptr ? key : "?"] = Describe(entry.value);
    });
    return read;
}

inline std::vector<EventMap>& RaisedEvents() {
    static std::vector<EventMap> raised;
    return raised;
}

// The Steam test fixture. `library`: the fake's file to place as the Steam library (null: none).
class SteamTest : public ::testing::Test {
protected:
    explicit SteamTest(const char* library = RUNNER_STEAM_FAKE) : library_(library) {}

    void SetUp() override {
        char pattern[] = "/tmp/runner_steam_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ExecutableFolder() = folder;
        SteamHooks hooks = Steam_Hooks();
        hooks.executablePath = ExecutablePath;
        Steam_SetHooks(hooks);
        Async_ResetRequests();
        DS_InstallAsyncMapService();
        RaisedEvents().clear();
        if (library_ == nullptr) return;
        const std::string placed = folder + "/" + STEAM_LIBRARY_NAME;
        ASSERT_EQ(symlink(library_, placed.c_str()), 0);
        // The test keeps the library loaded, so its state lives across the binding's loads.
        handle_ = dlopen(placed.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        auto state = reinterpret_cast<SteamFake_State_t>(dlsym(handle_, "SteamFake_State"));
        auto reset = reinterpret_cast<SteamFake_Reset_t>(dlsym(handle_, "SteamFake_Reset"));
        ASSERT_NE(state, nullptr);
        ASSERT_NE(reset, nullptr);
        reset();
        fake = state();
    }

    void TearDown() override {
        Steam_ResetForTests();
        SteamHooks hooks = Steam_Hooks();
        hooks.executablePath = nullptr;
        Steam_SetHooks(hooks);
        Async_ResetRequests();
        Async_SetMapService(nullptr);
        PickedPaths_Clear();
        RaisedEvents().clear();
        if (handle_ != nullptr) dlclose(handle_);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        EXPECT_FALSE(error) << "could not remove " << folder;
    }

    // Starts Steam for the fake's application.
    void Start() {
        Steam_Init(static_cast<int32_t>(fake->appId));
        ASSERT_TRUE(Steam_IsInitialised()) << console.debug.text;
    }

    // Started, with what the start-up queued delivered, and the record and the log emptied.
    void StartSettled() {
        Start();
        Step();
        fake->calls.clear();
        console.debug.text.clear();
    }

    // One step's Steam tick, then the asynchronous stage: the events it raised.
    std::vector<EventMap> Step() {
        Steam_Tick();
        return Events();
    }
    // The asynchronous stage alone.
    std::vector<EventMap> Events() {
        RaisedEvents().clear();
        Async_ProcessRequests([](int32_t sub, int32_t map) {
            EventMap read = ReadMap(map);
            read.sub = sub;
            RaisedEvents().push_back(read);
        });
        return RaisedEvents();
    }

    ConsoleCapture console;
    std::string folder;
    SteamFakeState* fake = nullptr;

private:
    const char* library_;
    void* handle_ = nullptr;
};

// The text a built-in of `list` answers ("<not a string>" for another kind).
inline std::string TextFromList(const BuiltinImplList& list, const char* name, std::vector<RValue> args) {
    return TakeText(CallFromList(list, name, std::move(args)));
}

} // namespace steam_test
