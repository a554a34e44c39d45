/*
 * Sets up a running game for the menu tests, drives it a few steps at a time and reads back what
 * it did. MenuHarnessOptions chooses the doubles and recorded built-ins, StartInRoom builds a game
 * from such options and moves it to a room, and the other helpers change its state or query it.
 * Much of the checking goes through the call log, where each call is a line of text. The log is
 * reached through a free function rather than a game, so a count covers whatever was logged since
 * it was last cleared.
 */
#include "game/menus/Menu_TestSupport.h"

#include "Game_Code.h"
#include "core/Function_Table.h"
#include "game/player/Player_TestSupport.h"
#include "replay/Replay_Arrays.h"

#include "core/Value_Convert.h"
#include "core/Variable_Slots.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

BUILTIN_ROUTINE(RoomGotoDouble) {
    if (argc >= 1) Command_RoomGoto(as_int32(args[0]));
    result = make_real(0);
}

// Looks the first argument up as an instance through CInstance::Find; with no argument, or when
// nothing is found, no flag changes.
void SetActivation(int argc, RValue* args, bool active) {
    if (argc < 1) return;
    CInstance* instance = CInstance::Find(as_int32(args[0]));
    if (instance != nullptr) instance->SetDeactivated(!active);
}

BUILTIN_ROUTINE(DeactivateDouble) {
    // Logged before the flag is touched, so the call shows up in the log even when it names no
    // existing instance.
    Harness_RecordCall(result, nullptr, nullptr, argc, args);
    SetActivation(argc, args, false);
}

BUILTIN_ROUTINE(ActivateDouble) {
    Harness_RecordCall(result, nullptr, nullptr, argc, args);
    SetActivation(argc, args, true);
}

} // namespace

HarnessOptions MenuHarnessOptions() {
    HarnessOptions options;
    options.builtins = Harness_InstanceDoubles();
    options.builtins.push_back({"room_goto", RoomGotoDouble});
    options.builtins.push_back({"instance_deactivate_object", DeactivateDouble});
    options.builtins.push_back({"instance_activate_object", ActivateDouble});
    // The sounds are checked through the call log, also once the audio family is there.
    options.replaced = Harness_Recording(
        {"audio_play_sound", "audio_is_playing", "audio_stop_sound", "audio_stop_all", "audio_sound_gain"});
    return options;
}

void FollowMenuDrawing() {
    Player_Spy(
        {"draw_sprite", "draw_sprite_ext", "draw_rectangle_colour", "merge_colour", "draw_set_colour", "string_width"});
}

std::unique_ptr<GameHarness> StartInRoom(int32_t room, HarnessOptions options) {
    auto game = std::make_unique<GameHarness>(options);
    if (!game->Start()) return game;
    FollowMenuDrawing();
    game->RequestRoom(room);
    game->Run(1);
    return game;
}

void SetMode(const char* mode) {
    ::game::SetGlobal(kGlobal_mode, mode);
    // Wrapped in std::string so that the texts are compared, not the two pointers.
    if (std::string(mode) != "read") return;
    constexpr int32_t kControls = 9;
    constexpr int32_t kFramesAhead = 4096;
    // A playback under way has passed its first frame (the counter starts at -1 before it).
    const int32_t frame = std::max(0, static_cast<int32_t>(as_real(Variable_Global_Get(kGlobal_replayTimer))));
    // The clamped counter is written back so that it agrees with the input stored next: a counter
    // of -1 becomes 0 with 4096 empty frames, one of 100 stays and gets 4196.
    Variable_Global_Set(kGlobal_replayTimer, make_real(frame));
    ::game::ReplayArrays_Store(Variable_Global_Ref(kGlobal_repSave),
                               std::vector<uint8_t>(static_cast<size_t>(frame + kFramesAhead), 0));
    for (int32_t control = 0; control < kControls; ++control) ::game::SetGlobalAt(kGlobal_repCurrent, control, 0);
}

void ReleaseKeys(GameHarness& game, std::initializer_list<int> keys) {
    for (int key : keys) game.Press(key, game.StepCount(), game.StepCount() + 1);
    // This step takes the keys as held. Clearing the log between the two runs leaves just the
    // calls of the release step for the test to read.
    game.Run(1);
    Harness_CallLog().clear();
    game.Run(1);
}

std::vector<std::string> CallsStartingWith(const std::string& prefix) {
    std::vector<std::string> calls;
    for (const std::string& call : Harness_CallLog()) {
        // Searching backwards from position 0 can match at the very start only, which makes this a
        // prefix test.
        if (call.rfind(prefix, 0) == 0) calls.push_back(call);
    }
    return calls;
}

// Counts entries equal to the whole text, so arguments must be written exactly as the log formats
// them.
int CountCalls(const std::string& call) {
    const std::vector<std::string>& log = Harness_CallLog();
    return static_cast<int>(std::count(log.begin(), log.end(), call));
}

double Number(CInstance* instance, InstanceSlot slot) {
    return as_real(GameHarness::Variable(instance, slot));
}

bool Alive(GameHarness& game, CInstance* instance) {
    const std::vector<CInstance*> all = game.AllInstances();
    // Compares the pointer with the live ones and never follows it, so an instance that has
    // already been destroyed can be asked about.
    return std::find(all.begin(), all.end(), instance) != all.end();
}

CInstance* Only(GameHarness& game, int32_t object) {
    const std::vector<CInstance*> found = game.Instances(object);
    // A failed EXPECT does not end the test, so the caller goes on and may receive null.
    EXPECT_EQ(found.size(), 1u) << "instances of object " << object;
    return found.size() == 1 ? found[0] : nullptr;
}

int SoundStarts(int sound) {
    return CountCalls("audio_play_sound(" + std::to_string(sound) + ", 10, 0)");
}

size_t MenuTransitions(GameHarness& game) {
    return game.Instances(kObject_obj_transition_next).size() + game.Instances(kObject_obj_transition_menu).size();
}

void RemoveMenuTransitions(GameHarness& game) {
    for (int32_t object : {kObject_obj_transition_next, kObject_obj_transition_menu}) {
        for (CInstance* transition : game.Instances(object)) Command_InstanceDestroy(transition);
    }
    game.Run(1);
}
