// The built-in effects. Each effect sets up its types with the type setters (only the settings
// it names; the rest keep the defaults of a new type) and then creates its particles in the
// caller's colour with ParticleSystem_CreateParticlesColor.
#include "particles/Particle_Effects.h"

#include "core/Support_Timer.h"
#include "particles/Particle_Random.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cmath>
#include <cstdint>

namespace {

// The system indices are checked again before each effect, since a system may have gone in the
// meantime. The type indices count only while typesCreated is true.
struct EffectState {
    int32_t below = -1;
    int32_t above = -1;
    bool typesCreated = false;
    int32_t types[EFFECT_TYPE_COUNT] = {};
};
EffectState g_effects;

// First type of each group; explosion holds a pair per size, rain and snow one type for all.
constexpr int32_t kExplosionTypes = 0, kRingTypes = 6, kEllipseTypes = 9, kFireworkTypes = 12, kSmokeTypes = 15,
                  kSmokeUpTypes = 18, kStarTypes = 21, kSparkTypes = 24, kFlareTypes = 27, kCloudTypes = 30,
                  kRainType = 33, kSnowType = 34;

// What an effect is run with: its system, place, size (0 small, 1 medium, 2 large), colour and
// scale.
struct EffectCall {
    int32_t system;
    float x, y;
    int32_t size;
    int32_t colour;
    float e;
};

// n steps at 30 per second as steps at the game's speed: n / e rounded, halves to even.
int32_t Steps(float n, float e) {
    // At a speed of 75 the scale is 30 / 75 = 0.4, so lives of 15 and 25 become 37.5 and 62.5
    // steps, rounded to 38 and 62.
    return Particle_TruncateToInt(std::nearbyint(n / e));
}

void SetLife(int32_t type, float min, float max, float e) {
    ParticleType_SetLife(type, Steps(min, e), Steps(max, e));
}

// Gives each particle a random starting angle, with no turning or wiggle afterwards.
void SetFullTurn(int32_t type) {
    ParticleType_SetOrientation(type, 0, 360, 0, 0, false);
}

// The colour goes with the particles and not into the type, so one type can serve calls in
// different colours.
void Create(const EffectCall& call, int32_t type, int32_t number) {
    ParticleSystem_CreateParticlesColor(call.system, call.x, call.y, type, call.colour, number);
}

// Answers 0 when there is no current room, which Weather then uses as the width.
int32_t RoomWidth() {
    const CRunningRoom* room = Room_Current();
    return room != nullptr ? room->width : 0;
}

int32_t RoomHeight() {
    const CRunningRoom* room = Room_Current();
    return room != nullptr ? room->height : 0;
}

// --- the effects; each table is indexed by size -------------------------------------------------

void Explosion(const EffectCall& c) {
    // One row per size. The suffixes 1 and 2 stand for the effect's first and second type, and the
    // figures are per step at 30 steps per second, before scaling by e.
    struct Row {
        float size, increase1, increase2, speed, speedIncrease, life1Min, life1Max, life2;
    };
    static const Row kRows[3] = {{0.1f, 0.05f, 0.1f, 2, -0.1f, 10, 15, 15},
                                 {0.3f, 0.1f, 0.2f, 4, -0.18f, 12, 17, 17},
                                 {0.4f, 0.2f, 0.4f, 7, -0.2f, 15, 20, 20}};
    const Row& r = kRows[c.size];
    const float e = c.e;
    // The types lie in pairs: size 2 uses 4 and 5, right before the ring types at 6. Adding a size
    // would shift every group that follows.
    const int32_t first = g_effects.types[kExplosionTypes + 2 * c.size];
    const int32_t second = g_effects.types[kExplosionTypes + 2 * c.size + 1];
    ParticleType_SetShape(first, PT_SHAPE_EXPLOSION);
    ParticleType_SetSize(first, r.size, r.size, r.increase1 * e, 0);
    SetFullTurn(first);
    ParticleType_SetDirection(first, 0, 360, 0, 0);
    ParticleType_SetSpeed(first, r.speed * e, r.speed * e, r.speedIncrease * e, 0);
    ParticleType_SetAlpha2(first, 0.6f, 0);
    SetLife(first, r.life1Min, r.life1Max, e);
    ParticleType_SetShape(second, PT_SHAPE_EXPLOSION);
    ParticleType_SetSize(second, r.size, r.size, r.increase2 * e, 0);
    SetFullTurn(second);
    ParticleType_SetAlpha2(second, 0.8f, 0);
    SetLife(second, r.life2, r.life2, e);
    // Twenty particles fly outward in the caller's colour.
    Create(c, first, 20);
    // The second type gets a single particle in colour 0 whatever the caller's colour, growing
    // twice as fast as the others; no speed or direction is set for it.
    ParticleSystem_CreateParticlesColor(c.system, c.x, c.y, second, 0, 1);
}

// Ring and ellipse: a ring shape growing from nothing and fading out.
void GrowingRing(const EffectCall& c, int32_t group, const float (&increase)[3], float yscale) {
    // The scale cancels out of the final size. A medium ring living 14 steps grows by 0.25 a step
    // to about 3.5, a half width of 112 pixels; with e = 0.5 it lives 28 steps and grows by 0.125,
    // reaching the same size in the same time.
    static const float kLife[3][2] = {{10, 12}, {13, 15}, {18, 20}};
    const int32_t type = g_effects.types[group + c.size];
    ParticleType_SetShape(type, PT_SHAPE_RING);
    ParticleType_SetSize(type, 0, 0, increase[c.size] * c.e, 0);
    if (yscale != 1) ParticleType_SetScale(type, 1, yscale);
    ParticleType_SetAlpha2(type, 1, 0);
    SetLife(type, kLife[c.size][0], kLife[c.size][1], c.e);
    Create(c, type, 1);
}

void Ring(const EffectCall& c) {
    static const float kIncrease[3] = {0.15f, 0.25f, 0.4f};
    GrowingRing(c, kRingTypes, kIncrease, 1);
}

// Lives are those of the ring but growth is faster: a medium ellipse widens by 0.35 a step against
// the ring's 0.25, and its height grows at half that rate.
void Ellipse(const EffectCall& c) {
    static const float kIncrease[3] = {0.2f, 0.35f, 0.6f};
    GrowingRing(c, kEllipseTypes, kIncrease, 0.5f);
}

void Firework(const EffectCall& c) {
    static const float kSpeedMax[3] = {3, 6, 8};
    static const float kGravity[3] = {0.1f, 0.15f, 0.17f};
    static const float kLife[3][2] = {{15, 25}, {20, 30}, {30, 40}};
    static const int32_t kCount[3] = {75, 150, 250};
    const float e = c.e;
    // Since the sizes share a type, each setting that depends on size has to be written again on
    // every call.
    const int32_t type = g_effects.types[kFireworkTypes + 1]; // the second type serves every size
    ParticleType_SetShape(type, PT_SHAPE_FLARE);
    ParticleType_SetSize(type, 0.1f, 0.2f, 0, 0);
    // The low minimum speed is the same for every size, so the burst fills its area instead of
    // forming a hollow ring.
    ParticleType_SetSpeed(type, 0.5f * e, kSpeedMax[c.size] * e, 0, 0);
    ParticleType_SetDirection(type, 0, 360, 0, 0);
    // Direction 270 is straight down, so the sparks arc and fall.
    ParticleType_SetGravity(type, kGravity[c.size] * e, 270);
    ParticleType_SetAlpha2(type, 1, 0.4f);
    SetLife(type, kLife[c.size][0], kLife[c.size][1], e);
    Create(c, type, kCount[c.size]);
}

// Smoke and rising smoke: puffs scattered about the point, each created on its own.
void Puffs(const EffectCall& c, int32_t group, bool rising) {
    static const float kSize[3][2] = {{0.2f, 0.4f}, {0.4f, 0.7f}, {0.4f, 1}};
    static const float kLife[3] = {25, 30, 50};
    static const int32_t kCount[3] = {6, 11, 16};
    static const int32_t kSpread[3] = {10, 30, 60};
    static const float kSpeed[3][2] = {{3, 4}, {5, 6}, {6, 7}};
    const float e = c.e;
    const int32_t type = g_effects.types[group + c.size];
    ParticleType_SetShape(type, PT_SHAPE_EXPLOSION);
    // The negative increase makes the puffs shrink slowly while their alpha fades to 0.
    ParticleType_SetSize(type, kSize[c.size][0], kSize[c.size][1], -0.01f * e, 0);
    ParticleType_SetAlpha2(type, 0.4f, 0);
    SetLife(type, kLife[c.size], kLife[c.size], e);
    // Plain smoke leaves speed and direction unset. Rising smoke has 90, straight up, at both ends
    // of its direction range, so the puffs do not fan out.
    if (rising) {
        ParticleType_SetSpeed(type, kSpeed[c.size][0] * e, kSpeed[c.size][1] * e, 0, 0);
        ParticleType_SetDirection(type, 90, 90, 0, 0);
    }
    const int32_t spread = kSpread[c.size];
    // Shifts the offsets so that they spread around the point: with the medium spread of 30, a
    // draw of 0 lands 15 to the left or above.
    const float half = static_cast<float>(spread / 2);
    for (int32_t i = 0; i < kCount[c.size]; ++i) {
        // The vertical offset is drawn before the horizontal one; exchanging these lines would
        // change the picture a given random sequence produces.
        const float dy = static_cast<float>(Particle_RandomInt(spread));
        const float dx = static_cast<float>(Particle_RandomInt(spread));
        ParticleSystem_CreateParticlesColor(c.system, c.x - half + dx, c.y - half + dy, type, c.colour, 1);
    }
}

void Smoke(const EffectCall& c) {
    Puffs(c, kSmokeTypes, false);
}

void SmokeUp(const EffectCall& c) {
    Puffs(c, kSmokeUpTypes, true);
}

// Star, spark and flare: one turned shape shrinking away.
void Shrinking(const EffectCall& c, int32_t group, int32_t shape, const float (&sizeMax)[3]) {
    // Size, increase and life are matched so that a particle of minimum size reaches zero as its
    // life ends: 0.4 - 0.02 * 20, 0.75 - 0.03 * 25 and 1.2 - 0.04 * 30 are all 0. Change one table
    // and the others must follow, or the shape vanishes early or pops out while still visible. The
    // scale e cancels, as it multiplies the increase and divides the life.
    static const float kSizeMin[3] = {0.4f, 0.75f, 1.2f};
    static const float kIncrease[3] = {-0.02f, -0.03f, -0.04f};
    static const float kLife[3] = {20, 25, 30};
    const int32_t type = g_effects.types[group + c.size];
    ParticleType_SetShape(type, shape);
    ParticleType_SetSize(type, kSizeMin[c.size], sizeMax[c.size], kIncrease[c.size] * c.e, 0);
    SetFullTurn(type);
    SetLife(type, kLife[c.size], kLife[c.size], c.e);
    Create(c, type, 1);
}

void Star(const EffectCall& c) {
    // The small star's maximum lies below its minimum: every small star has size 0.4.
    static const float kSizeMax[3] = {0.3f, 0.75f, 1.2f};
    Shrinking(c, kStarTypes, PT_SHAPE_STAR, kSizeMax);
}

void Spark(const EffectCall& c) {
    // These equal the minimums in Shrinking, so the starting size does not vary.
    static const float kSizeMax[3] = {0.4f, 0.75f, 1.2f};
    Shrinking(c, kSparkTypes, PT_SHAPE_SPARK, kSizeMax);
}

void Flare(const EffectCall& c) {
    static const float kSizeMax[3] = {0.4f, 0.75f, 1.2f};
    Shrinking(c, kFlareTypes, PT_SHAPE_FLARE, kSizeMax);
}

void Cloud(const EffectCall& c) {
    static const float kSize[3] = {2, 4, 8};
    const int32_t type = g_effects.types[kCloudTypes + c.size];
    ParticleType_SetShape(type, PT_SHAPE_EXPLOSION);
    ParticleType_SetSize(type, kSize[c.size], kSize[c.size], 0, 0);
    // Halves the height: a medium cloud of size 4 covers 256 by 128 pixels.
    ParticleType_SetScale(type, 1, 0.5f);
    // Fades in from nothing to 0.3 at mid-life and out again, so that the large shape neither
    // appears nor disappears abruptly.
    ParticleType_SetAlpha3(type, 0, 0.3f, 0);
    SetLife(type, 100, 100, c.e);
    Create(c, type, 1);
}

// Rain and snow cover the room from above, whatever the point: particles start across 1.2
// room widths (snow shifted 60 to the left) and just above the top edge, the y drawn first.
void Weather(const EffectCall& c, int32_t type, float lifeShare, const int32_t (&count)[3], float xShift) {
    const float width = static_cast<float>(RoomWidth());
    // The life follows the room's height so that particles can cross it. Rain in a room 480 high
    // lives 480 * 0.2 = 96 steps at e = 1, and at 7 pixels a step falls about 660, past the bottom
    // edge.
    const int32_t life = Steps(static_cast<float>(RoomHeight()) * lifeShare, c.e);
    ParticleType_SetLife(type, life, life);
    for (int32_t i = 0; i < count[c.size]; ++i) {
        // Starting heights run from -30 to -10, out of sight above the room.
        const double y = Particle_RandomReal(20) - 30;
        // In a room 1000 wide, rain starts between 0 and 1200 and snow between -60 and 1140.
        const double x = Particle_RandomReal(1) * 1.2 * width - xShift;
        ParticleSystem_CreateParticlesColor(c.system, static_cast<float>(x), static_cast<float>(y), type, c.colour, 1);
    }
}

void Rain(const EffectCall& c) {
    // A call makes just these few drops, so lasting rain needs the effect created again and again.
    static const int32_t kCount[3] = {2, 5, 9};
    const int32_t type = g_effects.types[kRainType];
    ParticleType_SetShape(type, PT_SHAPE_LINE);
    ParticleType_SetSize(type, 0.2f, 0.3f, 0, 0);
    // Relative orientation turns each drop's line along its motion.
    ParticleType_SetOrientation(type, 0, 0, 0, 0, true);
    ParticleType_SetSpeed(type, 7 * c.e, 7 * c.e, 0, 0);
    // Ten degrees to the left of straight down. Drops that start beyond the right edge can
    // therefore drift into the room.
    ParticleType_SetDirection(type, 260, 260, 0, 0);
    ParticleType_SetAlpha1(type, 0.4f);
    Weather(c, type, 0.2f, kCount, 0);
}

void Snow(const EffectCall& c) {
    static const int32_t kCount[3] = {1, 3, 7};
    const int32_t type = g_effects.types[kSnowType];
    ParticleType_SetShape(type, PT_SHAPE_SNOW);
    ParticleType_SetSize(type, 0.1f, 0.25f, 0, 0);
    ParticleType_SetAlpha1(type, 0.6f);
    SetFullTurn(type);
    ParticleType_SetSpeed(type, 2.5f * c.e, 3 * c.e, 0, 0);
    // Flakes head up to 30 degrees to either side of straight down, and the wiggle of 20 makes
    // them sway, unlike the single slant of the rain.
    ParticleType_SetDirection(type, 240, 300, 0, 20);
    Weather(c, type, 0.5f, kCount, 60);
}

using EffectRoutine = void (*)(const EffectCall&);
// Indexed directly by kind, so the order must match EffectKind: EF_CLOUD, 9, has to find Cloud in
// the tenth place.
const EffectRoutine kEffects[EFFECT_KIND_COUNT] = {
    Explosion, Ring, Ellipse, Firework, Smoke, SmokeUp, Star, Spark, Flare, Cloud, Rain, Snow,
};

// The depth is set only on a system made here; one that still exists keeps whatever depth it has
// been given since.
int32_t EnsureSystem(int32_t system, float depth) {
    if (ParticleSystem_Exists(system)) return system;
    system = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(system, depth);
    return system;
}

} // namespace

void Effect_EnsureSystems() {
    const bool layers = Run_GameInfo().version2;
    g_effects.below = EnsureSystem(g_effects.below, layers ? EFFECT_BELOW_DEPTH_LAYERS : EFFECT_BELOW_DEPTH);
    g_effects.above = EnsureSystem(g_effects.above, layers ? EFFECT_ABOVE_DEPTH_LAYERS : EFFECT_ABOVE_DEPTH);
    if (!g_effects.typesCreated) Effect_CreateTypes();
}

// Each call makes a full new set and overwrites the stored indices, which is why
// Effect_EnsureSystems looks at typesCreated first.
void Effect_CreateTypes() {
    g_effects.typesCreated = true;
    for (int32_t& type : g_effects.types) type = ParticleType_Create();
}

float Effect_SpeedScale() {
    int32_t speed = 0;
    if (Run_GameInfo().version2) {
        const double fps = std::trunc(Run_GameSpeedTimer().GetFPS());
        // The limits are tested before the cast because converting a double outside the int range
        // is undefined.
        speed = fps >= 2147483647.0 ? INT32_MAX : fps <= 0 ? 0 : static_cast<int32_t>(fps);
    } else if (const CRunningRoom* room = Room_Current()) {
        speed = room->speed;
    }
    const int32_t measured = Variable_GlobalState().fps;
    // Without a room the speed is still 0 and ends here too. Past this line both rates exceed 30,
    // so the divisions are by nonzero values and the result lies below 1.
    if (speed <= 30 || measured <= 30) return 1.0f;
    // At speed 60 and a measured 58 the ratio is about 1.03 and e is 30 / 60 = 0.5. If the game
    // manages only 40, the ratio is 1.5 and e is 30 / 40 = 0.75, which keeps effects at their pace
    // in real time.
    if (static_cast<float>(speed) / static_cast<float>(measured) < 1.2f) return 30.0f / static_cast<float>(speed);
    return 30.0f / static_cast<float>(measured);
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour) {
    Effect_EnsureSystems();
    if (kind < 0 || kind >= EFFECT_KIND_COUNT) return;
    const int32_t sizeIndex = size == 0 ? 0 : size == 2 ? 2 : 1;
    // Built after Effect_EnsureSystems, because that call may have replaced the system indices
    // read here.
    const EffectCall call{below ? g_effects.below : g_effects.above, x, y, sizeIndex, colour, Effect_SpeedScale()};
    kEffects[kind](call);
}

void Effect_Clear() {
    ParticleSystem_ClearParticles(g_effects.below);
    ParticleSystem_ClearParticles(g_effects.above);
}

int32_t Effect_BelowSystem() {
    return g_effects.below;
}

int32_t Effect_AboveSystem() {
    return g_effects.above;
}

bool Effect_TypesCreated() {
    return g_effects.typesCreated;
}

int32_t Effect_Type(int32_t n) {
    // The array starts out zeroed, so before the types are made this answers 0 for a valid n.
    // Effect_TypesCreated tells whether the answer means anything.
    return n >= 0 && n < EFFECT_TYPE_COUNT ? g_effects.types[n] : -1;
}

void Effect_ForgetTypes() {
    // The old indices stay in the array until Effect_CreateTypes overwrites them; the two systems
    // are not touched.
    g_effects.typesCreated = false;
}
