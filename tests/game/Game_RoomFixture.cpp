#include "game/Game_RoomFixture.h"

#include "Game_Code.h"
#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <algorithm>

GameHarness* GameRoomSuite::game_ = nullptr;

HarnessOptions GameRoom_Options() {
    HarnessOptions options;
    options.builtins = WorldDoubles();
    // The draws, sounds and window calls the tests read from the call log are recorded in place
    // of the real ones: the tests follow the game's logic through them.
    for (const BuiltinImpl& row : Harness_Recording(
             {"draw_sprite",           "draw_sprite_part",    "draw_set_alpha",          "draw_vertex",
              "draw_rectangle",        "draw_set_blend_mode", "draw_set_blend_mode_ext", "draw_surface",
              "draw_primitive_begin",  "draw_primitive_end",  "draw_texture_flush",      "draw_set_colour",
              "audio_group_load",      "audio_play_sound",    "audio_stop_all",          "audio_group_unload",
              "audio_group_is_loaded", "display_reset",       "window_set_position",     "window_set_size",
              "window_set_fullscreen", "surface_set_target",  "surface_reset_target"}))
        options.builtins.push_back(row);
    return options;
}

// The doubles are attached before the start, and the room is requested only once the start has
// succeeded. A failed assertion leaves this function early with the game still allocated, and the
// teardown deletes it.
void GameRoomSuite::SetUpTestSuite() {
    game_ = new GameHarness(GameRoom_Options());
    WorldDoubles_Attach(game_);
    ASSERT_TRUE(game_->Start()) << game_->Log();
    WorldDoubles_RecordSounds();
    game_->RequestRoom(kRoom_rm_game);
    game_->Run(151);
    ASSERT_TRUE(game_->Instances(kObject_obj_transition).empty());
    // The stage script would open the dialogue and bring the boss in during the longer tests;
    // the suites place the stage objects they watch themselves.
    DestroyAll(*game_, kObject_obj_stage0_control);
    DestroyAll(*game_, kObject_obj_stage0_intro);
}

void GameRoomSuite::TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
}

double InstanceNumber(CInstance* instance, InstanceSlot slot) {
    return as_real(GameHarness::Variable(instance, slot));
}

void SetGlobalNumber(GlobalSlot slot, double value) {
    Variable_Global_Set(slot, make_real(value));
}

void SetBuiltinGlobal(const char* name, double value) {
    game::SetBuiltinVariable(nullptr, name, Local(value));
}

// Looks up by id among the current instances, so a test can ask about an instance that is already
// gone without touching its old pointer.
bool Alive(GameHarness& game, int32_t id) {
    const std::vector<CInstance*> all = game.AllInstances();
    return std::any_of(all.begin(), all.end(), [&](CInstance* i) { return i->id == id; });
}

void DestroyAll(GameHarness& game, int32_t object) {
    for (CInstance* instance : game.Instances(object)) Command_InstanceDestroy(instance);
}

bool Logged(const std::string& call) {
    const std::vector<std::string>& log = Harness_CallLog();
    return std::find(log.begin(), log.end(), call) != log.end();
}

// Matches only at the start of a call and keeps log order. The prefix "draw_sprite" also picks up
// "draw_sprite_part" calls; "draw_sprite(" does not.
std::vector<std::string> CallsStarting(const std::string& prefix) {
    std::vector<std::string> calls;
    for (const std::string& call : Harness_CallLog()) {
        if (call.rfind(prefix, 0) == 0) calls.push_back(call);
    }
    return calls;
}

// The key spans one step: at step count 200 it goes from 200 to 201.
void PauseWithKey(GameHarness& game) {
    game.Press(27, game.StepCount(), game.StepCount() + 1);
    game.Run(1);
    ASSERT_EQ(game.GlobalNumber(kGlobal_pause), 1);
}

void CloseMenus(GameHarness& game) {
    SetGlobalNumber(kGlobal_menuPause, 0);
    DestroyAll(game, kObject_obj_menu_pause);
    DestroyAll(game, kObject_obj_menu_gameOver);
}
