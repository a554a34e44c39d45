// obj_control_replay: records the controls of every run and plays them back from a replay file.
//
// `mode` "write" records: the Create fills the header and seeds the generator, each unpaused
// Begin Step advances the frame counter and clears the frame's flags, the player objects set
// the flags of the controls they read, and the End Step packs them into the frame's input byte
// (once the stage script has ended, the end marker 255 follows the frame in which it ended).
// `mode` "read" plays back: the Create loads the file, restores the run's start and seeds the
// generator alike, and every Begin Step unpacks the frame's byte into `repCurrent` (255 ends the
// playback). A replay that cannot be played (no file, a file shorter than its header, one
// without an end marker, or running out of input) ends the playback with a message and returns
// to the menu.
#include "Game_Code.h"
#include "Game_Colours.h"
#include "replay/Replay_Arrays.h"
#include "replay/Replay_File.h"
#include "replay/Replay_Input.h"

#include "builtins/Builtin_Direct_Math.h"
#include "core/Console_Output.h"
#include "input/Input_Builtins.h"

#include <cmath>
#include <string>

using namespace game;

namespace {

constexpr int32_t kControls = 8;

void SetHeader(int32_t index, const Local& value) {
    SetGlobalAt(kGlobal_header, index, value);
}

// Seeds the generator from header entries 32 to 35.
void SeedFromHeader(CInstance* self, CInstance* other) {
    uint8_t bytes[4];
    for (int32_t k = 0; k < 4; ++k) bytes[k] = ReplayFile_Byte(Number(GlobalAt(kGlobal_header, 32 + k)));
    Builtin(self, other, CallSlot::random_set_seed, ReplayFile_Seed(bytes));
}

// Ends a playback that cannot go on: the message, the end of the frame counter, the menu.
void AbandonPlayback(CInstance* self, CInstance* other, const std::string& why) {
    const Local path = Value(Self(self, kSelf_currentrep));
    g_DebugConsole->Output("The replay %s cannot be played: %s.\n",
                           is_string(path.rv()) ? RValue_GetText(path.rv()) : "", why.c_str());
    SetGlobal(kGlobal_scriptEnd, 1);
    Builtin(self, other, CallSlot::room_goto, kRoom_rm_menu);
}

void StartPlayback(CInstance* self, CInstance* other) {
    SetSelf(self, kSelf_currentrep, Global(kGlobal_replayCurrent));
    const Local path = Value(Self(self, kSelf_currentrep));
    const ReplayFile_Read read = ReplayFile_Load(is_string(path.rv()) ? RValue_GetText(path.rv()) : "");
    if (!read.problem.empty()) {
        AbandonPlayback(self, other, read.problem);
        return;
    }
    for (int32_t i = 0; i < kReplayHeaderSize; ++i) SetHeader(i, Local(static_cast<double>(read.contents.header[i])));
    ReplayArrays_Store(Variable_Global_Ref(kGlobal_repSave), read.contents.inputs);
    SeedFromHeader(self, other);
    SetBuiltinVariable(self, "lives", GlobalAt(kGlobal_header, 36));
    const struct {
        GlobalSlot slot;
        int32_t entry;
    } kRestored[] = {{kGlobal_bombs, 37},    {kGlobal_playerChoice, 38}, {kGlobal_difficulty, 39},
                     {kGlobal_pwr, 40},      {kGlobal_lifePiece, 42},    {kGlobal_bombPiece, 43},
                     {kGlobal_gameMode, 54}, {kGlobal_stage, 55}};
    for (const auto& restored : kRestored) SetGlobal(restored.slot, GlobalAt(kGlobal_header, restored.entry));
}

void StartRecording(CInstance* self, CInstance* other) {
    SetSelf(self, kSelf_name, Builtin(self, other, CallSlot::string_copy, Global(kGlobal_repName), 1, 8));
    const Local name = Value(Self(self, kSelf_name));
    const double length = Number(Builtin(self, other, CallSlot::string_byte_length, name));
    const char* text = is_string(name.rv()) ? RValue_GetText(name.rv()) : "";
    // The owner name as the game lays it out: byte k is the name's byte at position k, position
    // 0 read as 1, so the first byte stands twice and the last is not stored.
    for (int32_t i = 0; i < 32; ++i) {
        SetHeader(i, Local(i < length ? Direct_string_byte_at(text, i) : 0.0));
    }
    SetGlobal(kGlobal_seed, Builtin(self, other, CallSlot::randomize));
    const double seed = GlobalNumber(kGlobal_seed);
    for (int32_t i = 32; i < 36; ++i) {
        SetHeader(i, Local(std::fmod(std::floor(seed / std::pow(256.0, i - 32)), 256.0)));
    }
    SetSelf(self, kSelf_i, 36);
    SeedFromHeader(self, other);
    SetHeader(36, BuiltinVariable(self, "lives"));
    SetHeader(37, Value(Global(kGlobal_bombs)));
    SetHeader(38, Value(Global(kGlobal_playerChoice)));
    SetHeader(39, Value(Global(kGlobal_difficulty)));
    SetHeader(40, Value(Global(kGlobal_pwr)));
    SetHeader(42, Value(Global(kGlobal_lifePiece)));
    SetHeader(43, Value(Global(kGlobal_bombPiece)));
    SetHeader(54, Value(Global(kGlobal_gameMode)));
    SetHeader(55, Value(Global(kGlobal_stage)));
    for (int32_t i = 56; i <= 60; ++i) SetHeader(i, Local(0.0));
}

bool ControlReplayReading() {
    return EqualsText(Global(kGlobal_mode), "read");
}
bool ControlReplayWriting() {
    return EqualsText(Global(kGlobal_mode), "write");
}

int32_t Frame() {
    return RValue_TruncateInt32(GlobalNumber(kGlobal_replayTimer));
}

// Entry `index` of `repSave`; null while it is no array or holds no such entry.
const RValue* RepSaveEntry(int32_t index) {
    return RValue_Kind(Global(kGlobal_repSave)) == VALUE_ARRAY && index >= 0
               ? RefArray_ElementPtr(Global(kGlobal_repSave), index)
               : nullptr;
}

} // namespace

void vtl_Object_obj_control_replay_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_control_replay_Create_0", 1);
    SetGlobal(kGlobal_replayTimer, -1);
    SetGlobalAt(kGlobal_replay, 0, 0);
    SetGlobal(kGlobal_repSave, 0);
    SetGlobal(kGlobal_repCurrent, 0);
    SetSelf(self, kSelf_name, "");
    SetGlobal(kGlobal_seed, Builtin(self, other, CallSlot::random_get_seed));
    SetSelf(self, kSelf_pausable, 1);
    if (ControlReplayReading()) {
        StartPlayback(self, other);
    } else if (ControlReplayWriting()) {
        StartRecording(self, other);
    }
}

void vtl_Object_obj_control_replay_Step_1(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_control_replay_Step_1", 1);
    if (!Equals(Global(kGlobal_scriptEnd), 1) && !GamePaused()) {
        SetGlobal(kGlobal_replayTimer, Value(Global(kGlobal_replayTimer)) + Local(1.0));
    }
    if (ControlReplayReading()) {
        // Past the loaded input (a file cut short) the playback ends instead of reading on.
        const RValue* entry = RepSaveEntry(Frame());
        if (entry == nullptr) {
            if (!Equals(Global(kGlobal_scriptEnd), 1)) AbandonPlayback(self, other, "it ran out of input");
            return;
        }
        const double byte = as_real(*entry);
        if (Equals(byte, kReplayEndMarker)) SetGlobal(kGlobal_scriptEnd, 1);
        const int64_t bits = static_cast<int64_t>(byte);
        for (int32_t i = 0; i < kControls; ++i) {
            SetGlobalAt(kGlobal_repCurrent, i, (bits & (int64_t{1} << i)) != 0 ? 1 : 0);
        }
        SetSelf(self, kSelf_i, kControls);
    }
    if (ControlReplayWriting() && !GamePaused()) {
        for (int32_t k = 0; k < kControls; ++k) SetGlobalAt(kGlobal_replay, Replay_FlagIndex(k), 0);
    }
}

void vtl_Object_obj_control_replay_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_control_replay_Step_0", 1);
    if (GamePaused()) {
        SetBuiltinVariable(self, "room_speed", Local(60.0));
    } else if (ControlReplayReading()) {
        const int32_t skipKey = RValue_TruncateInt32(Number(GlobalAt(kGlobal_control, 7)));
        const bool skipping = Direct_keyboard_check(skipKey) != 0;
        SetBuiltinVariable(self, "room_speed", skipping ? Value(Global(kGlobal_repSpeedUp)) : Local(60.0));
    }
    (void)other;
}

void vtl_Object_obj_control_replay_Step_2(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_control_replay_Step_2", 1);
    (void)other;
    if (GamePaused() || !ControlReplayWriting()) return;
    const int32_t frameIndex = Frame();
    for (int32_t k = 1; k < kControls; ++k) {
        const int32_t index = Replay_FlagIndex(k);
        SetGlobalAt(kGlobal_replay, index, GlobalAt(kGlobal_replay, index) * Local(std::pow(2.0, k)));
    }
    // The frame in which the stage script ends keeps its input byte, and the end marker goes into
    // the entry after it: a playback then runs that frame as it was recorded, and what ended the
    // script (the last explosion setting `lives` to -1) ends the playback in the same frame. The
    // counter stands still from then on, so a later unpaused End Step (after a Continue) finds
    // the marker in place and leaves both entries as they are.
    if (Equals(Global(kGlobal_scriptEnd), 1)) {
        const RValue* next = RepSaveEntry(frameIndex + 1);
        const bool marked = next != nullptr && Equals(as_real(*next), kReplayEndMarker);
        SetGlobalAt(kGlobal_repSave, frameIndex + 1, kReplayEndMarker);
        if (marked) return;
    }
    const RValue* existing = RepSaveEntry(frameIndex);
    Local sum(existing != nullptr ? as_real(*existing) : 0.0);
    for (int32_t i = 0; i < kControls; ++i) sum += GlobalAt(kGlobal_replay, Replay_FlagIndex(i));
    SetGlobalAt(kGlobal_repSave, frameIndex, sum);
    SetSelf(self, kSelf_i, kControls);
}

void vtl_Object_obj_control_replay_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_control_replay_Draw_0", 1);
    if (!Equals(Global(kGlobal_debugM), 1) || !ControlReplayReading()) return;
    const RValue* entry = RepSaveEntry(Frame());
    const Local byte = Builtin(self, other, CallSlot::string, entry != nullptr ? Local::Copy(*entry) : Local(0.0));
    Builtin(self, other, CallSlot::draw_set_halign, 1);
    Builtin(self, other, CallSlot::draw_set_font, kFont_ft_text);
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    if (!IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_player_parent))) return;
    const Local text = Builtin(self, other, CallSlot::string, Global(kGlobal_replayTimer)) + Local("-") + byte;
    Builtin(self, other, CallSlot::draw_text, ScopeVariable(kObject_player_parent, "x"),
            ScopeVariable(kObject_player_parent, "y") - Local(64.0), text);
}
