// Shared fixture of the main program's tests: every hook call and every start-up log line go
// into one event list, so tests can check both orders at once.
#pragma once

#include "app/Main_CommandLine.h"
#include "app/Main_Services.h"
#include "app/Main_Startup.h"
#include "core/Support_Timer.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace main_test {

inline std::vector<std::string> g_events;

inline void RecordCall(const char* name) {
    g_events.emplace_back(name);
}

// A start-up log line as an event (stand-ins' own "stand-in" lines are left out: the recorded
// hook names already show those calls).
inline void RecordStartupLine(const std::string& line) {
    if (line.rfind("stand-in ", 0) != 0) g_events.push_back("log:" + line);
}

inline bool Succeed() {
    return true;
}
inline bool Fail() {
    return false;
}
inline void Nothing() {}

// The three consoles keep their text; the start-up console's lines go into the event list too.
class MainProgramTest : public ::testing::Test {
protected:
    ConsoleCapture consoles;
    CapturingConsole& startup = consoles.startup;
    CapturingConsole& debug = consoles.debug;
    CapturingConsole& error = consoles.error;
    RunnerServices services{};

    void SetUp() override {
        startup.onOutput = RecordStartupLine;
        ResetProcessState();
        services = Main_StandInServices();
        services.recordCall = RecordCall;
        // No file is read: the loaders succeed unless a test says otherwise.
        services.RunnerLoadGame = Succeed;
        services.LoadGameData = Succeed;
        services.Main_InstallHeadlessHooks = Nothing;
        services.Sleep = [](int64_t) { g_events.emplace_back("Sleep"); };
    }

    void TearDown() override {
        ResetProcessState();
        Timing_SetSleepMargin(MAIN_DEFAULT_SLEEP_MARGIN);
    }

    static void ResetProcessState() {
        g_events.clear();
        Main_ProgramState() = MainProgramState{};
        Main_Settings() = MainSettings{};
        Main_Parameters() = MainParameters{};
        StandIn_SetRunning(0);
    }

    static bool Called(const std::string& name) {
        return std::find(g_events.begin(), g_events.end(), name) != g_events.end();
    }

    static std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const std::string& event : g_events) {
            if (event.rfind("log:", 0) != 0) calls.push_back(event);
        }
        return calls;
    }

    // The recorded calls from the first `first` up to and including the first `last` after it.
    static std::vector<std::string> CallsBetween(const std::string& first, const std::string& last) {
        const std::vector<std::string> calls = Calls();
        auto begin = std::find(calls.begin(), calls.end(), first);
        auto end = begin == calls.end() ? calls.end() : std::find(begin, calls.end(), last);
        if (end != calls.end()) ++end;
        return std::vector<std::string>(begin, end);
    }
};

inline const std::vector<std::string> kShutdownOrder = {
    "Platform_FreeBuiltIns",
    "Socket_FreeAll",
    "Steam_Shutdown",
    "HighScore_Save",
    "Code_Constant_Free",
    "Function_Free",
    "Code_Free",
    "Variable_Free",
    "MotionPlanning_Free",
    "Room_Free",
    "Instance_FreeAll",
    "Run_FreeCarried",
    "EventLists_Free",
    "Object_Free",
    "Particle_Free",
    "Sprite_Free",
    "IO_FreeTempDirectory",
    "VertexFormat_Free",
    "FrameRateLog_Free",
    "Background_Free",
    "Texture_Free",
    "Script_Free",
    "Variable_BuiltIn_Free",
    "Font_Free",
    "Text_Free",
    "StringTables_Free",
    "BinaryFile_CloseAll",
    "TimeLine_Free",
    "GameData_Free",
    "Sound_Free",
    "Profiler_Free",
    "GR_D3D_Finish",
    "Window_Destroy",
};

} // namespace main_test
