/*
 * Emits four-particle spark bursts from particle types that are built on demand and cached in
 * s_types. A burst looks up its effect, colour and life, has MakeType build a type on a miss, then
 * emits into the system its settings row names. Freeing or forgetting empties the cache, so the
 * next burst builds its type again.
 */
#include "scripts/Effect_Sparks.h"

#include "Game_Colours.h"

#include <map>
#include <tuple>

namespace game {

namespace {

// What the four scripts set differently.
struct SparkEffectSettings {
    double sizeMin, sizeMax;
    bool fadeToWhite; // colour 2: the colour, then white at the end of the life
    bool setsAlpha;   // part_type_alpha1 with `alpha`
    // Read only where setsAlpha is true, so the laser row's 1 has no effect.
    double alpha;
    bool playerSystem; // bursts into p_system, else p_bullet
};

// Indexed by the number of the SparkEffect, so the rows must keep the enum's order.
constexpr SparkEffectSettings kSparkSettings[4] = {
    {1, 1.25, false, true, 0.7, false}, // effect_delaycloud
    {1, 1.25, false, true, 1, false},   // effect_delete
    {1.75, 2, true, false, 1, false},   // effect_laser
    {0.55, 0.8, false, true, 1, true},  // effect_player
};

// The steady shrink of the clouds that live less than 6 steps and of the player's sparks.
constexpr double kShortLifeShrink = -0.166666666666667;

using SparkKey = std::tuple<int32_t, double, double>; // effect, colour, life
// The value is the particle type's id. Whatever else comes to vary a type's look must join the
// key, or bursts would share the first one's type.
std::map<SparkKey, int32_t> s_types;

Local SizeIncrease(SparkEffect effect, const RValue& life) {
    switch (effect) {
    case SparkEffect::Player:
        return Local(kShortLifeShrink);
    case SparkEffect::DelayCloud:
        // At life 4, -1 / life would shrink by 0.25 a step; the fixed rate takes off about 0.67 in
        // total, so a cloud of size 1 still ends near 0.33.
        if (Below(life, 6)) return Local(kShortLifeShrink);
        break;
    default:
        break;
    }
    // Takes 1 off the size over the whole life: at life 20 it is -0.05 a step, so a laser spark of
    // size 2 ends near 1.
    return Local(-1.0) / Value(life);
}

int32_t MakeType(CInstance* self, CInstance* other, SparkEffect effect, const RValue& colour, const RValue& life) {
    const SparkEffectSettings& settings = kSparkSettings[static_cast<int32_t>(effect)];
    const Local type = Builtin(self, other, CallSlot::part_type_create);
    Builtin(self, other, CallSlot::part_type_scale, type, 1, 1);
    Builtin(self, other, CallSlot::part_type_shape, type, 9); // pt_shape_spark
    Builtin(self, other, CallSlot::part_type_size, type, settings.sizeMin, settings.sizeMax, SizeIncrease(effect, life),
            0);
    Builtin(self, other, CallSlot::part_type_direction, type, 0, 360, 0, 0);
    // Minimum and maximum are equal, so the four sparks end together and the shrink rate derived
    // from life fits them.
    Builtin(self, other, CallSlot::part_type_life, type, life, life);
    if (settings.fadeToWhite) {
        Builtin(self, other, CallSlot::part_type_colour2, type, colour, kColourWhite);
    } else {
        Builtin(self, other, CallSlot::part_type_colour1, type, colour);
    }
    if (settings.setsAlpha) Builtin(self, other, CallSlot::part_type_alpha1, type, settings.alpha);
    Builtin(self, other, CallSlot::part_type_speed, type, 0, 0, 0, 0);
    Builtin(self, other, CallSlot::part_type_orientation, type, 0, 360, 0, 0.5, 0);
    Builtin(self, other, CallSlot::part_type_blend, type, 1);
    return type.int32();
}

} // namespace

void EffectSparks_Burst(CInstance* self, CInstance* other, SparkEffect effect, const Arguments& argument) {
    const RValue& colour = argument[2];
    const RValue& life = argument[3];
    const SparkKey key{static_cast<int32_t>(effect), as_real(colour), as_real(life)};
    auto found = s_types.find(key);
    if (found == s_types.end()) found = s_types.emplace(key, MakeType(self, other, effect, colour, life)).first;
    const GlobalSlot system =
        kSparkSettings[static_cast<int32_t>(effect)].playerSystem ? kGlobal_p_system : kGlobal_p_bullet;
    Builtin(self, other, CallSlot::part_particles_create, Global(system), argument[0], argument[1], found->second, 4);
}

void EffectSparks_FreeTypes(CInstance* self, CInstance* other) {
    for (const auto& entry : s_types) Builtin(self, other, CallSlot::part_type_destroy, entry.second);
    // Without this a later burst would find the id of a destroyed type and emit with it.
    s_types.clear();
}

void EffectSparks_Forget() {
    s_types.clear();
}

size_t EffectSparks_TypeCount() {
    return s_types.size();
}

} // namespace game
