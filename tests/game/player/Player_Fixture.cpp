/*
 * Keeps one started game per suite and brings it back to a known state whenever a test asks for a
 * player. Suite set-up starts the game, holds it in its first room and then puts the spies in
 * place. Each test calls Spawn itself, which clears old instances, rewrites the globals and
 * empties the call log. The game and the record of held keys are static, so whatever a test
 * changes stays until the next Spawn.
 */
#include "game/player/Player_Fixture.h"

#include "core/Function_Table.h"
#include "world/Instance_Commands.h"

#include <set>

namespace {

constexpr int kPlayerFixtureKeys[] = {kLeft, kUp, kRight, kDown, kShift, kZ, kX, kP, kR};

// What a test leaves behind: the player side, the texts and the enemies it made.
constexpr int32_t kPlayerFixtureCleared[] = {kObject_obj_text_bonus,
                                             kObject_player_parent,
                                             kObject_shot_parent,
                                             kObject_bomb_parent,
                                             kObject_obj_graze_hitbox,
                                             kObject_obj_velkaA_bomb_control,
                                             kObject_obj_velkaB_bomb_control,
                                             kObject_enemy_parent,
                                             kObject_dialogue_parent};

} // namespace

void PlayerFixture::SetUpTestSuite() {
    // The set outlives the harness. A key left in it by an earlier suite would make Hold skip the
    // KeyDown the new game needs.
    heldKeys.clear();
    game = new GameHarness(Player_Options());
    started = game->Start();
    if (!started) return;
    Player_KeepFirstRoom(*game);
    Player_Spy({"instance_create", "audio_play_sound", "audio_sound_gain", "draw_sprite_ext", "draw_healthbar",
                "draw_text", "action_snapshot"});
    // The room restart of the debug key R is logged, not carried out.
    Function_Replace("room_restart", Harness_RecordCall);
}

void PlayerFixture::TearDownTestSuite() {
    delete game;
    game = nullptr;
}

void PlayerFixture::SetUp() {
    // A fatal failure here makes googletest skip the test body. The log can still be read, since
    // game is assigned before Start is tried.
    ASSERT_TRUE(started) << game->Log();
}

void PlayerFixture::TearDown() {
    EXPECT_TRUE(game->Errors().empty()) << game->Log();
}

CInstance* PlayerFixture::Spawn(int32_t object, float x, float y, bool settle) {
    Hold({});
    for (int32_t cleared : kPlayerFixtureCleared) {
        for (CInstance* instance : game->Instances(cleared)) Command_InstanceDestroy(instance);
    }
    SetMode("write");
    Player_SetGlobal(kGlobal_pwr, 128);
    Player_SetGlobal(kGlobal_bombs, 3);
    Player_SetGlobal(kGlobal_playerDead, 0);
    Player_SetGlobal(kGlobal_pause, 0);
    Player_SetGlobal(kGlobal_controller, 0);
    Player_SetGlobal(kGlobal_debugM, 1);
    Player_SetGlobal(kGlobal_hitboxShow, 1);
    Player_SetGlobal(kGlobal_bonusPt, 0);
    Player_SetGlobal(kGlobal_bonusPw, 0);
    Player_SetGlobal(kGlobal_bonusTimer, 0);
    Player_SetGlobal(kGlobal_multiplier, 1);
    Player_SetGlobal(kGlobal_replayTimer, 0);
    for (int k = 0; k < 8; ++k) Player_SetGlobalAt(kGlobal_repCurrent, k, 0);
    static constexpr double kDefaultControls[9] = {37, 39, 38, 40, 90, 88, 16, 17, 27};
    for (int k = 0; k < 9; ++k) Player_SetGlobalAt(kGlobal_control, k, kDefaultControls[k]);
    // The pad script is one static object, so buttons or axes set by the last test would otherwise
    // still act on this player.
    Player_Pad() = PadScript{};
    game->Run(1); // the keys go up and the cleared instances leave
    CInstance* player = game->Create(object, x, y);
    if (settle) game->Run(1);
    // Emptied last, so the log holds neither the creation of the player nor its settling step,
    // only what the test does next.
    Harness_CallLog().clear();
    return player;
}

void PlayerFixture::Hold(std::initializer_list<int> keys) {
    // Only keys that are down go up (a key report of a key never pressed would count as a release).
    std::set<int>& down = heldKeys;
    // Only keys in kPlayerFixtureKeys are looked at; any other key passed in is ignored. With
    // kLeft down, Hold({kLeft, kZ}) sends one KeyDown, for kZ, because inserting kLeft again
    // reports nothing new.
    for (int key : kPlayerFixtureKeys) {
        bool wanted = false;
        for (int held : keys) wanted |= held == key;
        if (wanted && down.insert(key).second) game->KeyDown(key);
        if (!wanted && down.erase(key) > 0) game->KeyUp(key);
    }
}

void PlayerFixture::SetMode(const char* mode) {
    Local text(mode);
    Variable_Global_Set(kGlobal_mode, text.rv());
}

void PlayerFixture::DropShields() {
    for (CInstance* shield : game->Instances(kObject_obj_shield_bomb)) Command_InstanceDestroy(shield);
}
