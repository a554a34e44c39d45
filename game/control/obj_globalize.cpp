// obj_globalize: the start-up controller, alone in rm_intro. Its Game Start gives every game
// global its start value, builds the particle set-up, loads the settings, sizes and places the
// window, resets the display, asks for the sound effects and flushes the textures; its End Step
// creates an intro controller on every step (one per step is what the intro's instance ids
// follow).
#include "Game_Code.h"
#include "control/Game_Particles.h"
#include "control/Game_Settings.h"
#include "control/Run_Globals.h"

#include <algorithm>

using namespace game;

namespace {

constexpr double kExtendScores[7] = {10000000, 20000000, 30000000, 40000000, 50000000, 69000000, 0};

// Step 1: the constants, in the game's order.
void SetDefaults(CInstance* self, CInstance* other) {
    SetGlobal(kGlobal_mode, "write");
    SetGlobal(kGlobal_gameMode, 0);
    SetGlobal(kGlobal_stage, 0);
    SetGlobalAt(kGlobal_replay, ArrayAt(0, 0), 0);
    SetGlobal(kGlobal_replayTimer, 0);
    SetGlobalAt(kGlobal_repSave, 0, 0);
    SetGlobal(kGlobal_version, "0.3a");
    SetGlobal(kGlobal_bombs, 3);
    SetGlobal(kGlobal_difficulty, 1);
    SetGlobal(kGlobal_pwr, 128);
    SetGlobal(kGlobal_playerChoice, 0);
    SetBuiltinVariable(self, "lives", Local(4.0));
    RunGlobals_ResetScoring();
    SetGlobal(kGlobal_seed, Builtin(self, other, CallSlot::random_get_seed));
    SetGlobal(kGlobal_replayEnd, 0);
    SetGlobal(kGlobal_replayCurrent, "test.rpy");
    SetGlobal(kGlobal_screenShake, 0);
    for (SetSelf(self, kSelf_i, 0); Below(Self(self, kSelf_i), 8);
         SetSelf(self, kSelf_i, SelfNumber(self, kSelf_i) + 1)) {
        SetGlobalAt(kGlobal_readCurrent, RValue_TruncateInt32(SelfNumber(self, kSelf_i)), 0);
    }
    for (SetSelf(self, kSelf_j, 0); Below(Self(self, kSelf_j), 61);
         SetSelf(self, kSelf_j, SelfNumber(self, kSelf_j) + 1)) {
        SetGlobalAt(kGlobal_header, RValue_TruncateInt32(SelfNumber(self, kSelf_j)), 0);
    }
    RunGlobals_ResetPieces();
    SetGlobal(kGlobal_scriptEnd, 0);
    SetGlobal(kGlobal_instcount, 0);
    SetGlobal(kGlobal_multiplier, 1);
    SetGlobal(kGlobal_multTimer, 0);
    for (int32_t e = 0; e < 7; ++e) SetGlobalAt(kGlobal_extend, e, kExtendScores[e]);
    for (SetSelf(self, kSelf_k, 0); Below(Self(self, kSelf_k), 6);
         SetSelf(self, kSelf_k, SelfNumber(self, kSelf_k) + 1)) {
        SetGlobalAt(kGlobal_extendFlag, RValue_TruncateInt32(SelfNumber(self, kSelf_k)), 0);
    }
    SetGlobal(kGlobal_counter, 0);
}

// Steps 6 to 9: the window at the settings' size, the room restarted, the window centred on the
// display and the display reset with the settings' vertical sync.
void SetUpWindow(CInstance* self, CInstance* other) {
    const Local width = Value(Global(kGlobal_resoW)), height = Value(Global(kGlobal_resoH));
    Builtin(self, other, CallSlot::surface_resize, BuiltinVariable(self, "application_surface"), width, height);
    Builtin(self, other, CallSlot::window_set_size, width, height);
    Builtin(self, other, CallSlot::window_set_fullscreen, Global(kGlobal_fs));
    Builtin(self, other, CallSlot::room_restart);
    // Centred, but never placed off the display's top or left edge (a window larger than the
    // display keeps its title bar and its top left corner on the screen).
    const Local left = (Builtin(self, other, CallSlot::display_get_width) - width) / Local(2.0);
    const Local top = (Builtin(self, other, CallSlot::display_get_height) - height) / Local(2.0);
    Builtin(self, other, CallSlot::window_set_position, std::max(0.0, left.real()), std::max(0.0, top.real()));
    Builtin(self, other, CallSlot::display_reset, 0, Equals(Global(kGlobal_vsync), 1) ? 1 : 0);
}

} // namespace

void vtl_Object_obj_globalize_Other_2(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_globalize_Other_2", 1);
    SetDefaults(self, other);
    frame.SetLine(2);
    Builtin(self, other, CallSlot::randomize);
    SetGlobal(kGlobal_musicFlag, 0);
    frame.SetLine(4);
    GameParticles_Create(self, other);
    frame.SetLine(5);
    GameSettings_Load(self, other);
    frame.SetLine(6);
    SetUpWindow(self, other);
    frame.SetLine(10);
    Builtin(self, other, CallSlot::audio_group_load, 1);
    Builtin(self, other, CallSlot::draw_texture_flush);
}

void vtl_Object_obj_globalize_Step_2(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_globalize_Step_2", 1);
    Builtin(self, other, CallSlot::instance_create, 0, 0, kObject_obj_intro);
}
