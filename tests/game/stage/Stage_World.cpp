/*
 * Starts a real game in its title room and lets tests place instances, step the game and read back
 * what happened. The suite keeps one StageWorld in world_ for all its tests; SetUp clears it and
 * TearDown checks that the runtime reported no errors. Start fills the pair table before it
 * installs the three functions that hand the pairs to the collision stage, and the destructor
 * takes them off again. TraceBullets steps the game and records each new bullet; VolleySteps and
 * TraceHash turn that trace into one value a test can compare.
 */
#include "game/stage/Stage_World.h"

#include "game/bullets/Bullet_World.h"

#include "core/Support_Random.h"
#include "core/Variable_Slots.h"
#include "support/Hooks_Edit.h"
#include "world/Collision_Instance.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Instance_Commands.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace {

// clang-format off
constexpr int32_t kStageWorldMadeObjects[] = {
    kObject_bullet_parent,         kObject_item_parent,           kObject_player_parent,
    kObject_obj_graze_hitbox,      kObject_familiar_parent,       kObject_shot_parent,
    kObject_obj_enemy_explosion,   kObject_obj_boss_explosion,    kObject_obj_main_boss_explosion,
    kObject_obj_last_boss_explosion, kObject_obj_stage_bonus,     kObject_obj_stage0_background,
    kObject_obj_hud,               kObject_boss_parent,           kObject_obj_intro,
};
// clang-format on

// The collision stage's pairs while the runner leaves its pair table unset: each familiar with a
// shot-hit event against each of the player's shots, and the frame-touching ones with the HUD frame.
struct Pair {
    // Object indices, not instance ids.
    int32_t first, second;
};
// The three functions below get no context argument, so they read the table from here.
std::vector<Pair> s_pairs;

void MakePairs() {
    // A second world in the same process fills the table again, so old pairs must go first or each
    // would be listed twice.
    s_pairs.clear();
    const int32_t hittable[] = {kObject_obj_fam_sorro_sp2,   kObject_obj_fam_sorro_n3,    kObject_obj_fam_sorro_n4_2,
                                kObject_obj_fam_sorro_last1, kObject_obj_fam_sorro_last2, kObject_obj_fam_sorro_8};
    const int32_t shots[] = {kObject_obj_velka_shot,        kObject_obj_velka_shot_orb, kObject_obj_velkaA_shot2,
                             kObject_obj_velka_shot_homing, kObject_obj_velka_buster,   kObject_obj_velka_needle,
                             kObject_obj_velka_shot_laser};
    for (int32_t familiar : hittable) {
        // Six familiars against seven shots give 42 pairs; the two HUD pairs below bring the table
        // to 44.
        for (int32_t shot : shots) s_pairs.push_back({familiar, shot});
    }
    s_pairs.push_back({kObject_obj_fam_sorro_survival, kObject_obj_hud});
    s_pairs.push_back({kObject_obj_fam_sorro_8, kObject_obj_hud});
}

int32_t StageWorldPairCount() {
    return static_cast<int32_t>(s_pairs.size());
}

// Valid indices run from 0 to the count less one. Outside that range it returns false and leaves
// the three outputs untouched.
bool StageWorldPairAt(int32_t index, int32_t* first, int32_t* second, bool* enabled) {
    if (index < 0 || index >= StageWorldPairCount()) return false;
    *first = s_pairs[static_cast<size_t>(index)].first;
    *second = s_pairs[static_cast<size_t>(index)].second;
    *enabled = true;
    return true;
}

bool StageWorldOverlap(CInstance* a, CInstance* b) {
    return Collision_Instance(a, b, true);
}

} // namespace

StageWorld::~StageWorld() {
    // The hooks come off before the game is deleted, so that nothing done during its teardown can
    // reach the pair table.
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::collisions, {nullptr, nullptr, nullptr});
    delete game_;
}

bool StageWorld::Start() {
    HarnessOptions options;
    options.builtins = BulletWorld_Doubles();
    options.replaced = Harness_Recording({"audio_play_sound", "audio_sound_pitch", "part_particles_create"});
    // game_ is set before the start is tried, because a failed start still needs it: the suite's
    // SetUp prints the game's log.
    game_ = new GameHarness(options);
    if (!game_->Start()) return false;
    // The title room stays until a key is pressed (the first room moves on by itself).
    game_->RequestRoom(kRoom_rm_menu);
    game_->Run(2);
    MakePairs();
    ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::collisions,
                      {StageWorldPairCount, StageWorldPairAt, StageWorldOverlap});
    // Comes last, so that a world used without the suite also begins from the cleared state.
    Clear();
    return true;
}

void StageWorld::Clear() {
    for (int32_t object : kStageWorldMadeObjects) {
        for (CInstance* instance : game_->Instances(object)) Command_InstanceDestroy(instance);
    }
    SetGlobalNumber(kGlobal_pause, 0);
    SetGlobalNumber(kGlobal_instcount, 0);
    SetGlobalNumber(kGlobal_bossHealth, 100);
    SetBuiltinGlobal("room_speed", 60);
    // The step must come before the log is emptied and the generator seeded, or calls and random
    // draws made during it would carry over into the test.
    game_->Run(1);
    Harness_CallLog().clear();
    // Every test draws the same random numbers, whichever ran before it.
    Random_SetSeed(12345);
}

CInstance* StageWorld::Place(int32_t object, float x, float y) {
    return game_->Create(object, x, y);
}

CInstance* StageWorld::PlacePlayer(float x, float y) {
    CInstance* player = game_->Create(kObject_obj_player_velkaA, x, y);
    SetNumber(player, kSelf_invincible, 1000000);
    return player;
}

std::vector<std::string> StageWorld::TakeCalls(const std::string& prefix) {
    std::vector<std::string> calls = CallsStarting(prefix);
    // Entries that don't match the prefix are dropped too, so two prefixes can't be taken one
    // after the other from the same steps.
    Harness_CallLog().clear();
    return calls;
}

StageWorld* StageWorldSuite::world_ = nullptr;
bool StageWorldSuite::started_ = false;

void StageWorldSuite::SetUpTestSuite() {
    world_ = new StageWorld();
    // A failed start is remembered rather than asserted here, so that each test reports it in
    // SetUp.
    started_ = world_->Start();
}

void StageWorldSuite::TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
}

void StageWorldSuite::SetUp() {
    // The fatal assertion leaves SetUp at once, so Clear doesn't run on a game that failed to
    // start.
    ASSERT_TRUE(started_) << world_->Game().Log();
    world_->Clear();
}

void StageWorldSuite::TearDown() {
    // The message is built just when the check fails, and then the list has a first entry to show.
    EXPECT_TRUE(world_->Game().Errors().empty()) << world_->Game().Errors().front();
}

std::vector<TracedBullet> TraceBullets(GameHarness& game, int steps) {
    std::vector<TracedBullet> bullets;
    std::map<int32_t, bool> seen;
    // Bullets already there count as seen, so the trace holds just those that appear during the
    // run.
    for (CInstance* bullet : game.Instances(kObject_bullet_parent)) seen[bullet->id] = true;
    for (int step = 1; step <= steps; ++step) {
        game.Run(1);
        for (CInstance* bullet : game.Instances(kObject_bullet_parent)) {
            // Looking up a new id inserts it as false, so it passes this check once. A bullet made
            // and destroyed within one step isn't there to be found and leaves no trace.
            if (seen[bullet->id]) continue;
            seen[bullet->id] = true;
            bullets.push_back({step, bullet->object_index, bullet->sprite_index,
                               static_cast<int32_t>(bullet->image_index), bullet->x, bullet->y, bullet->direction});
        }
    }
    return bullets;
}

std::string VolleySteps(const std::vector<TracedBullet>& bullets) {
    // The map keeps the steps in ascending order. Bullets at steps 5, 5 and 9 give "5x2 9x1"; an
    // empty trace gives an empty string.
    std::map<int, int> counts;
    for (const TracedBullet& bullet : bullets) ++counts[bullet.step];
    std::string text;
    for (const auto& [step, count] : counts) {
        if (!text.empty()) text += ' ';
        text += std::to_string(step) + "x" + std::to_string(count);
    }
    return text;
}

uint64_t TraceHash(const std::vector<TracedBullet>& bullets) {
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](int64_t value) {
        // Each value goes in as eight bytes, lowest first: 258 feeds 2, 1 and then six zeros.
        // Changing the width or the order of the fields changes every hash the tests compare with.
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= static_cast<uint64_t>(value >> (byte * 8)) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    for (const TracedBullet& bullet : bullets) {
        mix(bullet.step);
        mix(bullet.object);
        mix(bullet.sprite);
        mix(bullet.colour);
        // Rounding to thousandths hides tiny floating-point differences: 12.3456 goes in as 12346.
        mix(std::llround(bullet.x * 1000));
        mix(std::llround(bullet.y * 1000));
        mix(std::llround(bullet.direction * 1000));
    }
    return hash;
}

void SetNumber(CInstance* instance, InstanceSlot slot, double value) {
    Variable_Instance_Set(instance, slot, make_real(value));
}
