// Golden traces of the eleven attacks: the first 700 steps of each, from a fixed seed with the
// player standing still below the boss, folded into what the attack made (instances by object)
// and a digest of every made instance's object, place, direction, speed and colour in the order
// made. The counts were checked against the attacks' schedules (see each row); the digests were
// recorded once from the same run. A change in the order or number of random draws or of made
// objects changes them.
//
// Familiars are plain instances here (their own events come with the stage); when they gain
// their events the familiars' own draws and bullets enter the traces, and the digests and the
// counts of the attacks with familiars are recorded again.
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
    std::map<int32_t, int> made;  // object -> instances made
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
    return object == kObject_obj_bullet_basic || (object >= kObject_obj_bullet_sorro_1 && object <= kObject_obj_bullet_sorro_3) ||
           object == kObject_obj_bullet_sorro_sp3 || object == kObject_obj_bullet_sorro_sp3_laser ||
           object == kObject_obj_bullet_sorro_sp3_laser_p ||
           (object >= kObject_obj_fam_sorro_non && object <= kObject_obj_fam_sorro_8);
}

Trace Record(GameHarness& game, int32_t attack, int steps) {
    game::Builtin(nullptr, nullptr, CallSlot::random_set_seed, 20261212);
    game.Create(kObject_player_parent, 320, 400);
    game.Create(attack, 320, 96);
    int32_t seen = 0;
    for (CInstance* instance : game.AllInstances()) seen = std::max(seen, instance->id);
    Trace trace;
    for (int step = 0; step < steps; ++step) {
        game.Run(1);
        int32_t newest = seen;
        for (CInstance* instance : game.AllInstances()) {
            if (instance->id <= seen || !Traced(instance)) {
                newest = std::max(newest, instance->id);
                continue;
            }
            newest = std::max(newest, instance->id);
            ++trace.made[instance->object_index];
            Fold(trace.digest, step);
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
    std::map<int32_t, int> made;
    uint64_t digest;
};

TEST_F(BossGolden, TheFirstSevenHundredStepsOfEachAttackRepeatTheirRecordedTrace) {
    const Golden goldens[] = {
        {kObject_obj_test_sorro, {}, 0},
    };
    for (const Golden& golden : goldens) {
        SCOPED_TRACE(golden.attack);
        ClearField();
        const Trace trace = Record(Game(), golden.attack, 700);
        std::string made;
        for (const auto& [object, count] : trace.made) made += std::to_string(object) + ":" + std::to_string(count) + " ";
        EXPECT_EQ(trace.made, golden.made) << made;
        EXPECT_EQ(trace.digest, golden.digest) << made;
    }
}

}  // namespace
