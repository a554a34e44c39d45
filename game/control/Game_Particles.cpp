// The particle set-up as a table: one row per type in creation order, a column per setting
// (a setting a row leaves unset keeps the new type's default). Every type is scaled 1 by 1.
#include "control/Game_Particles.h"

#include "Game_Colours.h"
#include "scripts/Effect_Sparks.h"

#include <iterator>

namespace game {

namespace {

// A range setting: min, max, increase per step, wiggle; `set` false leaves the default.
struct Range {
    // R() turns this on, so a written R(0, 0) is sent to the runner as a real zero, while a
    // setting left out of the row is not sent at all.
    bool set = false;
    // The increase is added on every step of a particle's life: partMissile starts at size 1 and
    // loses 0.125 a step, so it reaches 0 at step 8, its longest life.
    double min = 0, max = 0, increase = 0, wiggle = 0;
};
// Being constexpr, it can be used directly inside the table's rows; increase and wiggle may be
// left off for a value that stays constant.
constexpr Range R(double min, double max, double increase = 0, double wiggle = 0) {
    return {true, min, max, increase, wiggle};
}

// One row holds the settings of one particle type, which SetUpType turns into runner calls. The
// rows name their members, and C++ requires such names in declaration order, so moving a member
// here means reordering every row that uses it.
struct TypeRow {
    GlobalSlot global;
    // A row gives either a shape or a sprite. The shape is tested first, so a sprite given beside
    // it would be ignored.
    int32_t shape = -1; // a pt_shape_ value; -1: drawn with `sprite`
    int32_t sprite = -1;
    // These three reach the runner only for a type drawn with a sprite; beside a shape they have
    // no effect.
    bool animate = false, stretch = false, randomFrame = false;
    // Sent without looking at `set`, unlike the other ranges, so each row must give a size: one
    // left out would be sent as 0 to 0 and the particles would not show.
    Range size{};
    // Degrees, counter-clockwise. partCharge starts at 0 and turns by -3 a step, so over its 30
    // steps it makes a quarter turn clockwise.
    Range orientation{};
    // The count picks the runner call, and entries of `colours` beyond it are never read, so it
    // must agree with the number of colours listed.
    int colourCount = 0; // 1, 2 or 3 colours blended over the life; 0 leaves white
    int32_t colours[3] = {};
    // Only 2 and 3 are acted on; a count of 1 would set nothing. With 2 the alpha runs from the
    // first value to the second, as in partRocket, which fades from 1 to 0.25.
    int alphaCount = 0; // 2 or 3 alphas over the life; 0 leaves 1
    double alphas[3] = {};
    // Three states are needed because 0 is itself sent to the runner: only -1 skips the call, as
    // for partLifeBonus and partBombBonus.
    int additive = -1; // 1 additive, 0 normal, -1 left as it is
    // Lifetime in steps, picked between the two for each particle. It is always sent, so a row
    // without it would get exactly 100.
    int32_t lifeMin = 100, lifeMax = 100;
    Range speed{};
    Range direction{};
    // Has its own flag instead of a Range because gravity is an amount and a direction. In
    // partGraze it pulls by 0.1 a step towards 270, which is straight down.
    bool gravity = false;
    double gravityAmount = 0, gravityDirection = 270;
};

// These are the runner's own pt_shape_ numbers and are passed on unchanged, so they must not be
// renumbered; the gaps are shapes that no row uses.
constexpr int32_t kFlare = 8, kSpark = 9, kExplosion = 10, kRing = 6, kDisk = 1, kPixel = 0;
// Shared by the explosion rows, whose particles cool from white through the pale blue, and in the
// three-colour rows on to the deep one.
constexpr int32_t kPale = Rgb(128, 159, 255), kDeepBlue = Rgb(0, 64, 255);

// clang-format off
const TypeRow kTypes[27] = {
    {.global = kGlobal_partExplosionLight, .shape = kFlare, .size = R(2, 4, -0.5), .colourCount = 1,
     .colours = {kColourWhite}, .additive = 1, .lifeMin = 4, .lifeMax = 4, .speed = R(0, 0), .direction = R(0, 360)},
    {.global = kGlobal_partExplosionMed, .shape = kFlare, .size = R(2, 4, -0.5), .colourCount = 2,
     .colours = {kColourWhite, kPale}, .additive = 1, .lifeMin = 4, .lifeMax = 5, .speed = R(0.75, 1.5),
     .direction = R(0, 360)},
    {.global = kGlobal_partExplosionBit, .shape = kFlare, .size = R(0.5, 0.7, -0.02), .colourCount = 3,
     .colours = {kColourWhite, kPale, kDeepBlue}, .additive = 1, .lifeMin = 22, .lifeMax = 28,
     .speed = R(2, 7, -0.1), .direction = R(0, 360)},
    {.global = kGlobal_partAmu, .sprite = kSprite_spr_effect_ofuda, .animate = true, .size = R(1, 1),
     .orientation = R(90, 90), .additive = 0, .lifeMin = 4, .lifeMax = 4, .speed = R(5, 5), .direction = R(88, 92)},
    {.global = kGlobal_partMissile, .shape = kExplosion, .size = R(1, 1, -0.125), .colourCount = 3,
     .colours = {kColourRed, Rgb(255, 102, 0), kColourYellow}, .additive = 1, .lifeMin = 6, .lifeMax = 8,
     .speed = R(0, 0), .direction = R(0, 360)},
    {.global = kGlobal_partBuster, .shape = kExplosion, .size = R(1, 1, -0.125), .colourCount = 3,
     .colours = {Rgb(213, 90, 191), kColourPurple, kColourBlack}, .additive = 1, .lifeMin = 6, .lifeMax = 8,
     .speed = R(0, 0), .direction = R(0, 360)},
    {.global = kGlobal_partArrow, .shape = kSpark, .size = R(1, 1, -0.166666666666667), .colourCount = 2,
     .colours = {kColourRed, kColourWhite}, .additive = 1, .lifeMin = 4, .lifeMax = 6, .direction = R(0, 360, 0, 1)},
    {.global = kGlobal_partBombA, .shape = kExplosion, .size = R(1, 1, -0.125), .colourCount = 3,
     .colours = {Rgb(216, 102, 40), kColourYellow, kColourWhite}, .alphaCount = 2, .alphas = {1, 0}, .additive = 1,
     .lifeMin = 6, .lifeMax = 8, .speed = R(0, 0), .direction = R(0, 360)},
    {.global = kGlobal_partEnemyExplode1, .shape = kFlare, .size = R(1, 2, -0.25), .colourCount = 1,
     .colours = {kColourWhite}, .additive = 1, .lifeMin = 4, .lifeMax = 4, .speed = R(0, 0), .direction = R(0, 360)},
    {.global = kGlobal_partEnemyExplode2, .shape = kFlare, .size = R(0.2, 0.4, -0.01), .colourCount = 3,
     .colours = {kColourWhite, kPale, kDeepBlue}, .additive = 1, .lifeMin = 14, .lifeMax = 18,
     .speed = R(1, 3, -0.1), .direction = R(0, 360)},
    {.global = kGlobal_partGraze, .sprite = kSprite_spr_graze_tick, .animate = true, .randomFrame = true,
     .size = R(1, 1), .alphaCount = 2, .alphas = {1, 0}, .additive = 0, .lifeMin = 15, .lifeMax = 25,
     .speed = R(3.5, 5), .direction = R(0, 360), .gravity = true, .gravityAmount = 0.1, .gravityDirection = 270},
    {.global = kGlobal_partEnd, .shape = kRing, .size = R(2, 2, -0.067), .colourCount = 1, .colours = {kColourBlue},
     .additive = 1, .lifeMin = 30, .lifeMax = 30, .speed = R(0, 0), .direction = R(0, 360)},
    {.global = kGlobal_partRain, .shape = kPixel, .size = R(1, 1), .colourCount = 1, .colours = {kColourWhite},
     .additive = 1, .lifeMin = 200, .lifeMax = 200, .speed = R(3.2, 3.4), .direction = R(225, 225)},
    {.global = kGlobal_partLightning, .sprite = kSprite_spr_whitescreen, .animate = true, .randomFrame = true,
     .size = R(1, 1), .alphaCount = 2, .alphas = {1, 0}, .additive = 1, .lifeMin = 5, .lifeMax = 8},
    {.global = kGlobal_partLifeBonus, .shape = kRing, .size = R(0.25, 0.25, 0.25), .colourCount = 1,
     .colours = {Rgb(255, 85, 238)}, .alphaCount = 2, .alphas = {1, 0}, .lifeMin = 8, .lifeMax = 8},
    {.global = kGlobal_partBombBonus, .shape = kRing, .size = R(0.25, 0.25, 0.25), .colourCount = 1,
     .colours = {Rgb(255, 85, 238)}, .alphaCount = 2, .alphas = {1, 0}, .lifeMin = 8, .lifeMax = 8},
    {.global = kGlobal_partSeal, .shape = kDisk, .size = R(0.25, 0.66), .colourCount = 1, .colours = {kColourWhite},
     .alphaCount = 2, .alphas = {1, 0}, .additive = 0, .lifeMin = 12, .lifeMax = 15, .speed = R(4, 9, -0.2),
     .direction = R(0, 360)},
    {.global = kGlobal_partCharge, .sprite = kSprite_spr_effect_star, .stretch = true, .size = R(3, 3, -0.1),
     .orientation = R(0, 0, -3), .colourCount = 1, .colours = {kColourWhite}, .additive = 0, .lifeMin = 30,
     .lifeMax = 30, .speed = R(0, 0)},
    {.global = kGlobal_partLeaf, .sprite = kSprite_spr_effect_leaf, .randomFrame = true, .size = R(1, 1),
     .orientation = R(0, 360, 4), .alphaCount = 2, .alphas = {1, 0}, .additive = 0, .lifeMin = 30, .lifeMax = 60,
     .speed = R(3.5, 5), .direction = R(0, 360)},
    {.global = kGlobal_partRing, .shape = kFlare, .size = R(0.35, 0.45, -0.0666666666666667), .colourCount = 1,
     .colours = {kColourWhite}, .alphaCount = 2, .alphas = {1, 0}, .additive = 0, .lifeMin = 6, .lifeMax = 6,
     .speed = R(0, 0), .direction = R(0, 360)},
    {.global = kGlobal_partFlame, .shape = kFlare, .size = R(0.8, 0.8, -0.15), .colourCount = 2,
     .colours = {kColourOrange, kColourRed}, .alphaCount = 2, .alphas = {1, 0}, .additive = 1, .lifeMin = 4,
     .lifeMax = 4, .speed = R(5, 8), .direction = R(88, 92)},
    {.global = kGlobal_partDot, .shape = kFlare, .size = R(0.1, 0.15), .colourCount = 1, .colours = {kColourWhite},
     .alphaCount = 2, .alphas = {1, 0}, .additive = 1, .lifeMin = 16, .lifeMax = 16, .speed = R(2, 3.25, -0.1),
     .direction = R(0, 360)},
    {.global = kGlobal_partRingEnemy, .shape = kFlare, .size = R(0.17, 0.22, -0.0333333333333333),
     .colourCount = 1, .colours = {kColourWhite}, .alphaCount = 2, .alphas = {1, 0}, .additive = 0, .lifeMin = 6,
     .lifeMax = 6, .speed = R(0, 0), .direction = R(0, 360)},
    {.global = kGlobal_partFlameEnemy, .shape = kFlare, .size = R(0.4, 0.4, -0.075), .colourCount = 2,
     .colours = {kColourOrange, kColourRed}, .alphaCount = 2, .alphas = {1, 0}, .additive = 1, .lifeMin = 4,
     .lifeMax = 4, .speed = R(5, 8), .direction = R(88, 92)},
    {.global = kGlobal_partDotEnemy, .shape = kFlare, .size = R(0.05, 0.075), .colourCount = 1,
     .colours = {kColourWhite}, .alphaCount = 2, .alphas = {1, 0}, .additive = 1, .lifeMin = 16, .lifeMax = 16,
     .speed = R(2, 3.25, -0.1), .direction = R(0, 360)},
    {.global = kGlobal_partNeedle, .sprite = kSprite_spr_velka_needle, .animate = true, .size = R(1, 1),
     .orientation = R(88, 92, 0, 1), .colourCount = 2, .colours = {kColourOrange, kColourRed}, .alphaCount = 3,
     .alphas = {0, 1, 0}, .additive = 1, .lifeMin = 6, .lifeMax = 6, .speed = R(3, 7), .direction = R(90, 90, 0, 1)},
    {.global = kGlobal_partRocket, .shape = kFlare, .size = R(0.25, 0.4, -0.05), .colourCount = 2,
     .colours = {kColourOrange, kColourWhite}, .alphaCount = 2, .alphas = {1, 0.25}, .additive = 1, .lifeMin = 4,
     .lifeMax = 6, .speed = R(3, 4), .direction = R(268, 272, 0, 1)},
};
// clang-format on

// The rain emitter is made after this many types.
constexpr int kTypesBeforeEmitter = 13;

// Creates one type and applies its row, skipping the call for each optional setting that the row
// leaves out so that the runner's default stands. The calls change a type that already exists, so
// creation has to come first.
void SetUpType(CInstance* self, CInstance* other, const TypeRow& row) {
    const Local type = Builtin(self, other, CallSlot::part_type_create);
    // Stored at once, because this global is the only lasting record of the index:
    // GameParticles_Free can destroy the type only through it.
    SetGlobal(row.global, type);
    if (row.shape >= 0) {
        Builtin(self, other, CallSlot::part_type_shape, type, row.shape);
    } else {
        Builtin(self, other, CallSlot::part_type_sprite, type, row.sprite, row.animate, row.stretch, row.randomFrame);
    }
    Builtin(self, other, CallSlot::part_type_size, type, row.size.min, row.size.max, row.size.increase,
            row.size.wiggle);
    Builtin(self, other, CallSlot::part_type_scale, type, 1, 1);
    // The runner has no call that means "leave as it is", so an unset range must be skipped here;
    // sending its zeros would overwrite the default.
    if (row.orientation.set) {
        // The closing 0 makes the angle absolute instead of relative to the direction in which the
        // particle moves.
        Builtin(self, other, CallSlot::part_type_orientation, type, row.orientation.min, row.orientation.max,
                row.orientation.increase, row.orientation.wiggle, 0);
    }
    // The runner has a separate call for each number of colours, each with its own argument count.
    switch (row.colourCount) {
    case 1:
        Builtin(self, other, CallSlot::part_type_colour1, type, row.colours[0]);
        break;
    case 2:
        Builtin(self, other, CallSlot::part_type_colour2, type, row.colours[0], row.colours[1]);
        break;
    case 3:
        Builtin(self, other, CallSlot::part_type_colour3, type, row.colours[0], row.colours[1], row.colours[2]);
        break;
    default:
        break;
    }
    if (row.alphaCount == 2) Builtin(self, other, CallSlot::part_type_alpha2, type, row.alphas[0], row.alphas[1]);
    if (row.alphaCount == 3) {
        Builtin(self, other, CallSlot::part_type_alpha3, type, row.alphas[0], row.alphas[1], row.alphas[2]);
    }
    // Tests for 0 or more, not for true, so that a row can ask for normal blending explicitly.
    if (row.additive >= 0) Builtin(self, other, CallSlot::part_type_blend, type, row.additive);
    Builtin(self, other, CallSlot::part_type_life, type, row.lifeMin, row.lifeMax);
    if (row.speed.set) {
        Builtin(self, other, CallSlot::part_type_speed, type, row.speed.min, row.speed.max, row.speed.increase,
                row.speed.wiggle);
    }
    if (row.direction.set) {
        Builtin(self, other, CallSlot::part_type_direction, type, row.direction.min, row.direction.max,
                row.direction.increase, row.direction.wiggle);
    }
    if (row.gravity) Builtin(self, other, CallSlot::part_type_gravity, type, row.gravityAmount, row.gravityDirection);
}

// A global that names a live type (or system) of the runner.
bool NamesLive(CInstance* self, CInstance* other, GlobalSlot global, CallSlot exists) {
    // The kind is tested first so that a global still unset never reaches the runner's exists
    // call, which expects an index.
    return IsNumberKind(Global(global)) && IsTrue(Builtin(self, other, exists, Global(global)));
}

} // namespace

// Repeats the globals of kTypes in the same order. A type added to the table must be added here as
// well, and the size raised in both and in the header; otherwise it is created but neither found
// as a leftover nor freed.
const GlobalSlot kGameParticleTypes[27] = {
    kGlobal_partExplosionLight, kGlobal_partExplosionMed,  kGlobal_partExplosionBit, kGlobal_partAmu,
    kGlobal_partMissile,        kGlobal_partBuster,        kGlobal_partArrow,        kGlobal_partBombA,
    kGlobal_partEnemyExplode1,  kGlobal_partEnemyExplode2, kGlobal_partGraze,        kGlobal_partEnd,
    kGlobal_partRain,           kGlobal_partLightning,     kGlobal_partLifeBonus,    kGlobal_partBombBonus,
    kGlobal_partSeal,           kGlobal_partCharge,        kGlobal_partLeaf,         kGlobal_partRing,
    kGlobal_partFlame,          kGlobal_partDot,           kGlobal_partRingEnemy,    kGlobal_partFlameEnemy,
    kGlobal_partDotEnemy,       kGlobal_partNeedle,        kGlobal_partRocket,
};

// Looks for a set-up that still stands, frees it, then builds the systems, the types and the
// emitter. The search has to come before the building, which overwrites the globals and with them
// the only way to reach the old types and systems.
void GameParticles_Create(CInstance* self, CInstance* other) {
    // Leftovers of this run's last game start, when its game end freed nothing; a new run's
    // globals are unset and its tables empty.
    bool leftover = false;
    // One live index is enough to free the whole set-up, since it is built and freed as a unit.
    for (GlobalSlot global : kGameParticleTypes) leftover |= NamesLive(self, other, global, CallSlot::part_type_exists);
    leftover |= NamesLive(self, other, kGlobal_p_system, CallSlot::part_system_exists);
    leftover |= NamesLive(self, other, kGlobal_p_bullet, CallSlot::part_system_exists);
    if (leftover) GameParticles_Free(self, other);
    // Runs whether or not anything was left over, and after the free, because that calls
    // EffectSparks_FreeTypes.
    EffectSparks_Forget();

    SetGlobal(kGlobal_p_system, Builtin(self, other, CallSlot::part_system_create));
    SetGlobal(kGlobal_p_bullet, Builtin(self, other, CallSlot::part_system_create));
    // Lower depths are drawn later, so the bullet effects appear over those of `p_system`, which
    // keeps the default depth.
    Builtin(self, other, CallSlot::part_system_depth, Global(kGlobal_p_bullet), -2);
    for (int i = 0; i < static_cast<int>(std::size(kTypes)); ++i) {
        SetUpType(self, other, kTypes[i]);
        // True once, at i = 12, when the 13th type, partRain, has just been made. Inserting a row
        // before it moves the emitter to another place in the creation order.
        if (i + 1 == kTypesBeforeEmitter) {
            SetGlobal(kGlobal_partRainEmit,
                      Builtin(self, other, CallSlot::part_emitter_create, Global(kGlobal_p_system)));
            // x 0 to 960, y 0 to 8, ps_shape_line, ps_distr_linear.
            Builtin(self, other, CallSlot::part_emitter_region, Global(kGlobal_p_system), Global(kGlobal_partRainEmit),
                    0, 960, 0, 8, 3, 0);
        }
    }
}

// Destroys what the globals name but leaves their values alone, so a later GameParticles_Create
// finds numbers there and has to ask the runner whether they are still live.
void GameParticles_Free(CInstance* self, CInstance* other) {
    // Destroying a type that is gone already does nothing.
    for (GlobalSlot global : kGameParticleTypes) Builtin(self, other, CallSlot::part_type_destroy, Global(global));
    EffectSparks_FreeTypes(self, other);
    // Must come before the system is destroyed, because the emitters belong to it and are reached
    // through its index.
    Builtin(self, other, CallSlot::part_emitter_destroy_all, Global(kGlobal_p_system));
    Builtin(self, other, CallSlot::part_system_destroy, Global(kGlobal_p_system));
    Builtin(self, other, CallSlot::part_system_destroy, Global(kGlobal_p_bullet));
}

} // namespace game
