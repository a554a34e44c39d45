// Golden traces of the eleven attacks: the first 700 steps of each attack's Step event, run on
// their own from a fixed seed (no frame between them: nothing else draws random numbers, nothing
// moves, the bullets only are made), with the player standing below the boss. Each trace is what
// the attack made (instances by object) and a digest of every made instance's object, place,
// direction, speed and colour in the order made. The counts were checked against the attacks'
// schedules (see each row); the digests were recorded once from the same run. A change in the
// order or number of random draws or of made objects changes them.
#include "game/boss/Boss_World.h"

#include "Game_Code.h"
#include "core/Value_Convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

class BossGolden : public BossSuite {};

struct Trace {
    std::map<int32_t, int> made; // object -> instances made
    uint64_t digest = 1469598103934665603ull;
};

void Fold(uint64_t& digest, int64_t value) {
    for (int byte = 0; byte < 8; ++byte) {
        digest ^= static_cast<uint64_t>(value >> (8 * byte)) & 0xFF;
        digest *= 1099511628211ull;
    }
}

int64_t Milli(double value) {
    return static_cast<int64_t>(std::llround(value * 1000));
}

// Objects a trace leaves out: the effects and the items, which other parts of the game make.
bool Traced(const CInstance* instance) {
    const int32_t object = instance->object_index;
    return object == kObject_obj_bullet_basic ||
           (object >= kObject_obj_bullet_sorro_1 && object <= kObject_obj_bullet_sorro_3) ||
           object == kObject_obj_bullet_sorro_sp3 || object == kObject_obj_bullet_sorro_sp3_laser ||
           object == kObject_obj_bullet_sorro_sp3_laser_p ||
           (object >= kObject_obj_fam_sorro_non && object <= kObject_obj_fam_sorro_8);
}

Trace Record(GameHarness& game, int32_t attack, void (*step)(CInstance*, CInstance*), int steps) {
    game::Builtin(nullptr, nullptr, CallSlot::random_set_seed, 20261212);
    game.Create(kObject_player_parent, 320, 400);
    CInstance* boss = game.Create(attack, 320, 96);
    int32_t seen = 0;
    for (CInstance* instance : game.AllInstances()) seen = std::max(seen, instance->id);
    Trace trace;
    for (int n = 0; n < steps; ++n) {
        step(boss, boss);
        int32_t newest = seen;
        for (CInstance* instance : game.AllInstances()) {
            if (instance->id <= seen || !Traced(instance)) {
                newest = std::max(newest, instance->id);
                continue;
            }
            newest = std::max(newest, instance->id);
            ++trace.made[instance->object_index];
            Fold(trace.digest, n);
            Fold(trace.digest, instance->object_index);
            Fold(trace.digest, Milli(instance->x));
            Fold(trace.digest, Milli(instance->y));
            Fold(trace.digest, Milli(instance->direction));
            Fold(trace.digest, Milli(game::Number(GameHarness::Variable(instance, kSelf_Speed))));
            Fold(trace.digest, Milli(instance->image_index));
        }
        seen = newest;
    }
    return trace;
}

struct Golden {
    int32_t attack;
    void (*step)(CInstance*, CInstance*);
    std::map<int32_t, int> made;
    uint64_t digest;
};

TEST_F(BossGolden, TheFirstSevenHundredStepsOfEachAttackRepeatTheirRecordedTrace) {
    constexpr int32_t kRing1 = kObject_obj_bullet_sorro_1, kRing2 = kObject_obj_bullet_sorro_2,
                      kRing3 = kObject_obj_bullet_sorro_3, kBasic = kObject_obj_bullet_basic;
    const Golden goldens[] = {
        // 13 volleys (60 to 540 every 60, then 600 to 690 every 30) of 3 x 30 bullets and 30 familiars.
        {kObject_obj_test_sorro,
         vtl_Object_obj_test_sorro_Step_0,
         {{kRing1, 390}, {kRing2, 390}, {kRing3, 390}, {kObject_obj_fam_sorro_non, 390}},
         17398550311786171279ull},
        // Three bullets and a familiar every step.
        {kObject_obj_test_sorro3,
         vtl_Object_obj_test_sorro3_Step_0,
         {{kRing1, 700}, {kRing2, 700}, {kRing3, 700}, {kObject_obj_fam_sorro_non, 700}},
         2282241735119719345ull},
        // Two laser familiars; 140 volleys (every 5 steps) of three fans, each with a familiar.
        {kObject_obj_test_sorro7,
         vtl_Object_obj_test_sorro7_Step_0,
         {{kRing1, 420}, {kRing2, 420}, {kRing3, 420}, {kObject_obj_fam_sorro_non, 420}, {kObject_obj_fam_sorro_n3, 2}},
         13071918798944460212ull},
        // Full health: 35 volleys (every 20 steps) of ten groups; circling familiars at 300 and 600.
        {kObject_obj_test_sorro9,
         vtl_Object_obj_test_sorro9_Step_0,
         {{kRing1, 350},
          {kRing2, 350},
          {kRing3, 350},
          {kObject_obj_fam_sorro_n4, 350},
          {kObject_obj_fam_sorro_n4_2, 2}},
         7341688764052152281ull},
        // Five bullets a step.
        {kObject_obj_test_sorro2, vtl_Object_obj_test_sorro2_Step_0, {{kBasic, 3500}}, 7316776732337063677ull},
        // Full health keeps the first phase: familiars at 47, 94, ... until six exist.
        {kObject_obj_test_sorro_sp3,
         vtl_Object_obj_test_sorro_sp3_Step_0,
         {{kObject_obj_fam_sorro_sp2, 6}},
         16345139297221191648ull},
        // Laser triads at steps 1 and 601; bubbles at 15 to 600 and 615 to 690 (46 x 2); the bursts at
        // 260 and 560 turn the 34 and 40 bubbles made before each into 17 bullets each.
        {kObject_obj_test_sorro_sp1,
         vtl_Object_obj_test_sorro_sp1_Step_0,
         {{kBasic, 1258},
          {kObject_obj_bullet_sorro_sp3_laser, 6},
          {kObject_obj_bullet_sorro_sp3_laser_p, 6},
          {kObject_obj_bullet_sorro_sp3, 92}},
         7079119944778255961ull},
        // 53 pairs of pellet rings (16 bullets) and 25 amulet rings (36).
        {kObject_obj_test_sorro_sp2, vtl_Object_obj_test_sorro_sp2_Step_0, {{kBasic, 1748}}, 3982827341873811306ull},
        // The familiar; 35 rings of twelve, 63 of eight and 11 pairs of side rings of twenty.
        {kObject_obj_test_sorro_sp4,
         vtl_Object_obj_test_sorro_sp4_Step_0,
         {{kBasic, 1364}, {kObject_obj_fam_sorro_8, 1}},
         17756516478727168066ull},
        // Phase 0 (1545: 5 rings of 36, 69 volleys of 5, 34 arrowhead pairs of 30) and 280 steps of
        // its second pass (1125: 5 rings, 63 volleys, 21 arrowhead pairs).
        {kObject_obj_test_sorro_survival,
         vtl_Object_obj_test_sorro_survival_Step_0,
         {{kBasic, 2670}},
         16137239721647593925ull},
        // The two familiars at step 1.
        {kObject_obj_test_sorro_last,
         vtl_Object_obj_test_sorro_last_Step_0,
         {{kObject_obj_fam_sorro_last1, 1}, {kObject_obj_fam_sorro_last2, 1}},
         15298763585680235701ull},
    };
    for (const Golden& golden : goldens) {
        SCOPED_TRACE(golden.attack);
        ClearField();
        const Trace trace = Record(Game(), golden.attack, golden.step, 700);
        std::string made;
        for (const auto& [object, count] : trace.made)
            made += std::to_string(object) + ":" + std::to_string(count) + " ";
        EXPECT_EQ(trace.made, golden.made) << made;
        EXPECT_EQ(trace.digest, golden.digest) << made;
    }
}

} // namespace
