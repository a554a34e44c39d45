/*
 * Runs shots in the game room and counts their contacts with the boss in place of the game's
 * collision handling. Suite set-up starts the game, spies on built-ins, enters the room and then
 * installs the three collision hooks. Each test starts from cleared instances, reset globals, no
 * contacts and an empty log. Make and Known note instance ids for Alive, while the burst and call
 * counters read the log.
 */
#include "game/player/Shot_Fixture.h"

#include "core/Value_Convert.h"
#include "support/Hooks_Edit.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Commands.h"

#include <algorithm>
#include <map>

namespace {

// What a test leaves behind.
constexpr int32_t kShotFixtureCleared[] = {kObject_player_parent,
                                           kObject_shot_parent,
                                           kObject_bomb_parent,
                                           kObject_obj_graze_hitbox,
                                           kObject_obj_velkaA_bomb_control,
                                           kObject_obj_velkaB_bomb_control,
                                           kObject_enemy_parent,
                                           kObject_familiar_parent,
                                           kObject_dialogue_parent,
                                           kObject_obj_torvi_shot,
                                           kObject_obj_torvi_laser,
                                           kObject_obj_torvi_laser_hitbox,
                                           kObject_bullet_parent,
                                           kObject_obj_death_control,
                                           kObject_item_parent,
                                           kObject_obj_item_cancel};

// Each entry is paired with kBoss, so contacts of a shot object missing from this table are not
// counted.
constexpr int32_t kCounted[] = {kObject_obj_velka_shot,        kObject_obj_velka_shot_orb, kObject_obj_velkaA_shot2,
                                kObject_obj_velka_shot_homing, kObject_obj_velka_buster,   kObject_obj_velka_needle,
                                kObject_obj_velka_shot_laser,  kObject_obj_velkaA_bomb_2,  kObject_obj_velkaB_bomb,
                                kObject_obj_velkaC_bomb};
constexpr int32_t kPairs = sizeof kCounted / sizeof kCounted[0];

// Keyed by shot id and raised once per check that finds an overlap, so one shot that stays on the
// boss can reach more than 1.
std::map<int32_t, int> s_contacts;
std::map<const CInstance*, int32_t> s_ids; // the instances the tests hold, by the id they had

int32_t PairCount() {
    return kPairs;
}

// Valid indexes run from 0 to kPairs - 1, here 0 to 9. Outside that range the outputs stay
// untouched.
bool PairAt(int32_t index, int32_t* first, int32_t* second, bool* enabled) {
    if (index < 0 || index >= kPairs) return false;
    *first = kBoss;
    *second = kCounted[index];
    *enabled = true;
    return true;
}

// Only counts; it runs no hit event itself, and returns false whether or not the two overlap.
bool CountContact(CInstance* boss, CInstance* shot) {
    if (Collision_Instance(boss, shot, true)) ++s_contacts[shot->id];
    return false;
}

} // namespace

void ShotSuite::SetUpTestSuite() {
    held.clear();
    game = new GameHarness(HarnessOptions{});
    started = game->Start();
    if (!started) return;
    Player_Spy(
        {"part_particles_create", "audio_play_sound", "draw_sprite_ext", "draw_set_blend_mode", "instance_create"});
    game->RequestRoom(kRoom_rm_game);
    game->Run(151);
    // Checked again because a game that starts but does not reach the room must also fail every
    // test, through the assertion in SetUp.
    started = game->Room() == kRoom_rm_game;
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::collisions, {PairCount, PairAt, CountContact});
}

void ShotSuite::TearDownTestSuite() {
    // The hooks are not part of the harness, so they are emptied here; otherwise the counters
    // would stay installed for the next suite.
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::collisions, {nullptr, nullptr, nullptr});
    delete game;
    game = nullptr;
}

void ShotSuite::SetUp() {
    ASSERT_TRUE(started) << game->Log();
    Hold({});
    for (int32_t cleared : kShotFixtureCleared) {
        for (CInstance* instance : game->Instances(cleared)) Command_InstanceDestroy(instance);
    }
    Player_SetGlobal(kGlobal_pause, 0);
    Player_SetGlobal(kGlobal_pwr, 0);
    Player_SetGlobal(kGlobal_bombs, 3);
    Player_SetGlobal(kGlobal_playerDead, 0);
    Player_SetGlobal(kGlobal_controller, 0);
    Player_SetGlobal(kGlobal_screenShake, 0);
    static constexpr double kDefaultControls[9] = {37, 39, 38, 40, 90, 88, 16, 17, 27};
    for (int k = 0; k < 9; ++k) Player_SetGlobalAt(kGlobal_control, k, kDefaultControls[k]);
    game->Run(1); // the keys go up and the cleared instances leave
    // Score, contacts and log are reset after the step above, so nothing that step does can leak
    // into the test's results.
    game::SetBuiltinVariable(nullptr, "score", Local(0.0));
    s_contacts.clear();
    Harness_CallLog().clear();
}

void ShotSuite::TearDown() {
    Player_SetGlobal(kGlobal_pause, 0);
    EXPECT_TRUE(game->Errors().empty()) << game->Log();
}

// Turns the image to the flight direction as well: a direction of 90 also gives an image angle of
// 90. No step is run, so the shot is still where it was created.
CInstance* ShotSuite::Make(int32_t object, float x, float y, float direction, float speed) {
    CInstance* made = Known(game->Create(object, x, y));
    if (made != nullptr) {
        made->SetDirection(direction);
        made->SetSpeed(speed);
        made->SetImageAngle(direction);
    }
    return made;
}

// Notes the id while the pointer is still good. If a later instance gets the same address, its id
// replaces the old entry.
CInstance* ShotSuite::Known(CInstance* instance) {
    if (instance != nullptr) s_ids[instance] = instance->id;
    return instance;
}

void ShotSuite::Hold(const std::vector<int>& keys) {
    // Loops over a copy, because erasing from the set being walked would invalidate the loop's
    // iterator.
    for (int key : std::set<int>(held)) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            game->KeyUp(key);
            held.erase(key);
        }
    }
    for (int key : keys) {
        if (held.insert(key).second) game->KeyDown(key);
    }
}

// The pointer serves only as a key and is never followed, so it may belong to an instance already
// freed. One never passed through Known or Make counts as not alive.
bool ShotSuite::Alive(const CInstance* instance) {
    const auto known = s_ids.find(instance);
    if (known == s_ids.end()) return false;
    for (const CInstance* live : game->AllInstances()) {
        if (live->id == known->second) return !live->marked;
    }
    return false;
}

double ShotSuite::Score() {
    return game->BuiltinGlobal("score");
}

// Uses find so that asking about an untouched shot gives 0 without adding an entry.
int ShotSuite::Contacts(int32_t id) {
    const auto found = s_contacts.find(id);
    return found == s_contacts.end() ? 0 : found->second;
}

int ShotSuite::AllContacts() {
    int all = 0;
    for (const auto& entry : s_contacts) all += entry.second;
    return all;
}

// Compares the last two arguments of each logged call. If the type's text is 4 and count is 10,
// the tail is ", 4, 10)"; the leading comma and space keep a type 14 from matching.
int ShotSuite::Bursts(GlobalSlot type, int count) {
    const std::string tail = ", " + Harness_ValueText(game->Global(type)) + ", " + std::to_string(count) + ")";
    int bursts = 0;
    for (const std::string& call : Player_Calls({"part_particles_create("})) {
        // The size test comes first, as the subtraction would wrap around for a call shorter than
        // the tail.
        if (call.size() >= tail.size() && call.compare(call.size() - tail.size(), tail.size(), tail) == 0) ++bursts;
    }
    return bursts;
}

// Only built-ins spied on in the suite set-up, or recorded by a double, can show up here, counted
// from the end of SetUp.
int ShotSuite::Calls(const std::string& prefix) {
    return static_cast<int>(Player_Calls({prefix.c_str()}).size());
}

void ShotSuite::Pause(bool paused) {
    Player_SetGlobal(kGlobal_pause, paused ? 1 : 0);
}
