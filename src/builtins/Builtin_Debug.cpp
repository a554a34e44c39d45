// Game speed on the frame loop's game-speed timer, lines on the output console, the debug
// overlay's bit, debug events in the allocation log, and sleep.
#include "builtins/Builtin_Debug.h"

#include "builtins/Builtin_Arguments.h"
#include "builtins/Builtin_Families.h"
#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "core/Memory_Manager.h"
#include "core/String_Support.h"
#include "core/Support_Timer.h"
#include "core/Value_Text.h"
#include "world/Frame_Diagnostics.h"
#include "world/Run_Main.h"

#include <cstring>

namespace {

constexpr int32_t kDebugTagText = 1;
constexpr int32_t kSpeedFramesPerSecond = 0;
constexpr int32_t kSpeedMicrosecondsPerFrame = 1;
constexpr size_t kDebugTextCapacity = 256;

// The texts the debugger link lists per frame: only in version-2 mode, when the header's first
// byte is 0.
void AddDebugTag(const char* text) {
    const BuiltinContext& context = Builtin_Context();
    const FrameDiagnostics& diagnostics = World_Hooks().diagnostics;
    if (context.version2 && context.headerDebug == 0 && diagnostics.addTag != nullptr) {
        diagnostics.addTag(text, kDebugTagText);
    }
}

void SetTimerRate(double framesPerSecond) {
    Run_GameSpeedTimer().SetFPS(framesPerSecond);
    Run_SetHasGameSpeed(framesPerSecond > 0.0);
}

// game_set_speed(speed, type): type 0 frames per second, 1 microseconds per frame; 0 stops the
// fixed rate whatever the type; a negative speed is refused with a report.
BUILTIN_ROUTINE(F_GameSetSpeed) {
    if (!Builtin_ArgumentsGiven(argc, 2)) return;
    const double speed = ZOGetReal(args, 0);
    const int32_t type = ZOGetInt32(args, 1);
    if (speed < 0.0) {
        Error_Display("game_set_speed() - game time can't run backwards", false);
        return;
    }
    if (speed == 0.0) {
        SetTimerRate(0.0);
    } else if (type == kSpeedFramesPerSecond) {
        SetTimerRate(speed);
    } else if (type == kSpeedMicrosecondsPerFrame) {
        SetTimerRate(1000000.0 / speed);
    }
}

// game_get_speed(type): the rate (type 0) or the microseconds per frame (any other type); 0
// without a fixed rate.
BUILTIN_ROUTINE(F_GameGetSpeed) {
    RValue_SetReal(result, 0);
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    const int32_t type = ZOGetInt32(args, 0);
    const GameTimer& timer = Run_GameSpeedTimer();
    if (timer.rate <= 0.0) return;
    const double fps = timer.GetFPS();
    RValue_SetReal(result, type == kSpeedFramesPerSecond ? fps : 1000000.0 / fps);
}

// show_debug_message(value): a string as it is (its kind word exactly a string's), anything else
// in its text form, as one line on the output console.
BUILTIN_ROUTINE(F_ShowDebugMessage) {
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    const RValue& value = args[0];
    if (value.kind == VALUE_STRING) {
        const char* text = RValue_GetText(value);
        g_ErrorConsole->Output("%s\n", text != nullptr ? text : "");
        AddDebugTag(text != nullptr ? text : "");
        return;
    }
    TextBuffer buffer;
    TextBuffer_Init(buffer, kDebugTextCapacity);
    RValue_AppendText(buffer, value);
    g_ErrorConsole->Output("%s\n", buffer.start);
    AddDebugTag(buffer.start);
    TextBuffer_Free(buffer);
}

// show_debug_overlay(on): the overlay bit of the debug-display word.
BUILTIN_ROUTINE(F_ShowDebugOverlay) {
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    const int32_t word = Frame_DebugDisplay();
    Frame_SetDebugDisplay(ZOGetBool(args, 0) ? word | FRAME_DEBUG_OVERLAY : word & ~FRAME_DEBUG_OVERLAY);
}

// debug_event(text): an event record in the allocation log; a text that begins with the whole
// word "DumpMemory" also logs the memory total.
BUILTIN_ROUTINE(F_DebugEvent) {
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    const char* text = ZOGetString(args, 0);
    if (text == nullptr) return;
    MemoryManager::LogEvent("%s", text);
    constexpr char kDumpMemory[] = "DumpMemory";
    if (std::strncmp(text, kDumpMemory, sizeof kDumpMemory - 1) == 0) MemoryManager::DumpMemory();
    AddDebugTag(text);
}

// sleep(milliseconds): waits that long (at most three seconds); the microseconds are counted in
// 64 bits, so a long sleep is not turned into a negative one.
BUILTIN_ROUTINE(F_DebugSleep) {
    if (!Builtin_ArgumentsGiven(argc, 1)) return;
    Timing_Sleep(int64_t{ZOGetInt32(args, 0)} * 1000);
}

const BuiltinImpl kDebugBuiltins[] = {
    {"show_debug_message", F_ShowDebugMessage},
    {"show_debug_overlay", F_ShowDebugOverlay},
    {"debug_event", F_DebugEvent},
    {"game_set_speed", F_GameSetSpeed},
    {"game_get_speed", F_GameGetSpeed},
};

const BuiltinImpl kSleepBuiltins[] = {
    {"sleep", F_DebugSleep},
};

} // namespace

BuiltinImplList Debug_Builtins() {
    return MakeBuiltinImplList(kDebugBuiltins);
}

BuiltinImplList Sleep_Builtins() {
    return MakeBuiltinImplList(kSleepBuiltins);
}
