// obj_test_sorro_survival (spell card 6): a card that takes no damage and ends with its countdown.
// Phase 0, played twice (`phase` 0 then 0.5): butterfly rings, aimed volleys from random points
// and counter-turning arrowhead rings. Phase 1: bursts of 180 knives laid along two triangles
// around the boss. Phase 2: the boss settles at (320, 240) and streams familiars in a fan around
// an aim that turns a degree a step; the aim is drawn as a line for the first 120 steps of a cycle.
#include "Game_Code.h"
#include "boss/Boss_Attack.h"

#include "builtins/Builtin_Direct_Math.h"
#include "builtins/Builtin_World.h"

#include <cmath>

using namespace game;

namespace {

// Plays the card as a chain of phases chosen by kSelf_phase, each with its own timeline on the
// shared timer. PhaseRings raises the phase by halves until it reaches 1, PhaseKnives sets it to
// 2, and PhaseFamiliars loops from there without leaving. Each change of phase also zeroes the
// timer, since the next phase does its setup at step 1. kSelf_angle is reused throughout, as ring
// base, knife heading and familiar aim, so each phase sets it before firing.
double AngleToPlayer(CInstance* self, CInstance* other, double x, double y) {
    return Number(Script(vtl_Script_getAngleToPlayer, self, other, x, y));
}

void ButterflyRing(CInstance* self, CInstance* other, double colour) {
    PlaySound(self, other, kSound_sfx_shot_standard);
    const double angle = SelfNumber(self, kSelf_angle);
    // 36 bullets at 10 degrees close the circle. The base stays as set at step 1, so successive
    // rings follow the same headings.
    for (int i = 0; i < 36; ++i) {
        SetSelf(self, kSelf_i, i);
        ShotA1(self, other, self->x, self->y, 4, angle + 10 * i, kSprite_spr_bullet_bfly, 5, colour,
               kObject_obj_bullet_basic);
    }
    LoopEnded(self, kSelf_i, 36);
}

void AimedVolley(CInstance* self, CInstance* other) {
    PlaySound(self, other, kSound_sfx_shot_standard);
    // One offset for all five bullets keeps them on a single line that misses the player by up to
    // 5 degrees.
    const double offset = Direct_random_range(-5, 5);
    const double sx = Direct_random_range(96, 592);
    const double sy = Direct_random_range(32, 96);
    for (int i = 0; i < 5; ++i) {
        SetSelf(self, kSelf_i, i);
        // Speeds run 4.3, 4.0, 3.7, 3.4 and 3.1, so bullets that leave one point together string
        // out along the line.
        const double speed = 4.3 - 0.3 * i;
        const double direction = AngleToPlayer(self, other, sx, sy) + offset;
        const double colour = std::floor(Direct_random_range(0, 9));
        ShotA1(self, other, sx, sy, speed, direction, kSprite_spr_bullet_bfly, 60, colour, kObject_obj_bullet_basic);
    }
    LoopEnded(self, kSelf_i, 5);
}

// The base is passed as a slot, so one routine serves both counter-turning rings. 15 bullets at 24
// degrees close the circle.
void ArrowheadRing(CInstance* self, CInstance* other, InstanceSlot base) {
    const double angle = SelfNumber(self, base);
    const double colour = SelfNumber(self, kSelf_color);
    for (int i = 0; i < 15; ++i) {
        SetSelf(self, kSelf_i, i);
        ShotA1(self, other, self->x, self->y, 2.4, angle + 24 * i, kSprite_spr_bullet_arrowhead, 5, colour,
               kObject_obj_bullet_basic);
    }
    LoopEnded(self, kSelf_i, 15);
}

void Arrowheads(CInstance* self, CInstance* other, double timer) {
    PlaySound(self, other, kSound_sfx_shot_big);
    // Calls come on multiples of 6 between 150 and 360, so the colour changes at 180, 240 and 300
    // and is kept in between. It is drawn before the rings so that both use the new one.
    if (Every(timer, 60)) SetSelf(self, kSelf_color, std::floor(Direct_random_range(0, 9)));
    ArrowheadRing(self, other, kSelf_angle);
    ArrowheadRing(self, other, kSelf_angle2);
    // The bases move apart by 20 degrees a call: from a common 5 they stand at 25 and -15 after
    // two calls.
    SetSelf(self, kSelf_angle, SelfNumber(self, kSelf_angle) + 10);
    SetSelf(self, kSelf_angle2, SelfNumber(self, kSelf_angle2) - 10);
}

void PhaseRings(CInstance* self, CInstance* other) {
    const double t = Timer(self);
    if (Equals(t, 1)) SetSelf(self, kSelf_angle, AngleToPlayer(self, other, self->x, self->y));
    // Multiples of 10 are multiples of 5 as well, so they must be tested first. Steps 10 and 20
    // take colour 8; steps 5, 15 and 25 take colour 1.
    if (Below(t, 30) && Every(t, 10)) {
        ButterflyRing(self, other, 8);
    } else if (Below(t, 30) && Every(t, 5)) {
        ButterflyRing(self, other, 1);
    }
    if (Equals(t, 90)) {
        // 24 degrees is one gap of an arrowhead ring. The player aim can be overwritten here
        // because the butterfly rings have ended before step 30.
        SetSelf(self, kSelf_angle, Direct_random_range(0, 24));
        SetSelf(self, kSelf_angle2, Self(self, kSelf_angle));
        SetSelf(self, kSelf_color, std::floor(Direct_random_range(0, 9)));
    }
    // This window and the next overlap between steps 150 and 300, where volleys and arrowheads
    // fire together.
    if (Above(t, 90) && Below(t, 300) && Every(t, 3)) AimedVolley(self, other);
    if (Above(t, 150) && Below(t, 360) && Every(t, 6)) Arrowheads(self, other, t);
    if (Equals(t, 420)) {
        // Two passes give 0, 0.5 and 1. Halves are exact in floating point, so the later
        // comparison with 1 holds.
        SetSelf(self, kSelf_phase, SelfNumber(self, kSelf_phase) + 0.5);
        SetSelf(self, kSelf_timer, 0);
    }
}

// The knife lines of a burst: anchor distance and heading, count and line direction, as offsets
// from the boss's `direction`.
struct KnifeLine {
    // Both are measured from the boss: the anchor lies this many pixels away, at this angle.
    double distance, heading;
    int count;
    double along;
};
// The anchors are corners of a triangle with its tip at heading 0. Two sides leave the tip at 150
// and 210 degrees, and the third joins the corners at 120 and 240. A side is 80 * sqrt(3), about
// 139 pixels, while 40 knives spaced by 4 reach 156, so each line runs a little past the corner.
constexpr KnifeLine kOuterLines[] = {{80, 0, 40, 150}, {80, 0, 40, 210}, {80, 120, 40, -90}};
// The same figure at half size with half the knives: a side of about 69 pixels and a reach of 76.
// Both sets together give 3 * 40 + 3 * 20 = 180 knives.
constexpr KnifeLine kInnerLines[] = {{40, 0, 20, 150}, {40, 0, 20, 210}, {40, 120, 20, -90}};

// The reference to an array of three makes the compiler reject a set with any other number of
// lines.
void KnifeLines(CInstance* self, CInstance* other, const KnifeLine (&lines)[3]) {
    for (const KnifeLine& line : lines) {
        const float direction = self->direction;
        const double ax = self->x + Direct_lengthdir_x(static_cast<float>(line.distance),
                                                       direction + static_cast<float>(line.heading));
        const double ay = self->y + Direct_lengthdir_y(static_cast<float>(line.distance),
                                                       direction + static_cast<float>(line.heading));
        const float along = direction + static_cast<float>(line.along);
        for (int i = 0; i < line.count; ++i) {
            SetSelf(self, kSelf_i, i);
            // Knives sit 4 pixels apart, the first one on the anchor itself.
            const float length = static_cast<float>(4 * i);
            ShotA1(self, other, ax + Direct_lengthdir_x(length, along), ay + Direct_lengthdir_y(length, along), 1.5,
                   SelfNumber(self, kSelf_angle), kSprite_spr_bullet_knife, 60, 3, kObject_obj_bullet_basic);
            // A knife's flight direction is unrelated to its line and advances 7 degrees per
            // knife. It is not reset between lines or sets, so the 180 knives of a burst cover
            // 1260 degrees, three and a half turns, and the triangles dissolve as they fly.
            SetSelf(self, kSelf_angle, SelfNumber(self, kSelf_angle) + 7);
        }
        LoopEnded(self, kSelf_i, line.count);
    }
}

void KnifeBurst(CInstance* self, CInstance* other, bool first) {
    if (first) {
        // The boss's direction is what KnifeLines reads as the triangle's heading, so it has to be
        // set before the lines are laid. The first burst points straight up, later ones at random.
        self->SetDirection(90);
        PlaySound(self, other, kSound_sfx_tovel);
    } else {
        self->SetDirection(static_cast<float>(Direct_random_range(0, 360)));
        PlaySound(self, other, kSound_sfx_shot_special);
    }
    SetSelf(self, kSelf_angle, Direct_random_range(0, 360));
    KnifeLines(self, other, kOuterLines);
    // Has to stand between the two calls: it turns the inner triangle to point opposite the outer
    // one.
    self->SetDirection(self->direction + 180);
    KnifeLines(self, other, kInnerLines);
}

void PhaseKnives(CInstance* self, CInstance* other) {
    const double t = Timer(self);
    // Clears what is left of the ring phase, and comes before the burst of the same step so that
    // the new knives survive.
    if (Equals(t, 1)) Script(vtl_Script_DeleteShotAll, self, other, 0);
    if (Equals(t, 1) || (AtLeast(t, 180) && Every(t - 180, 60))) KnifeBurst(self, other, Equals(t, 1));
    // 960 is also a burst step, since 960 - 180 = 13 * 60; as the clear comes after the burst, it
    // takes those knives too.
    if (Equals(t, 960)) {
        SetSelf(self, kSelf_phase, 2);
        Script(vtl_Script_DeleteShotAll, self, other, 0);
        SetSelf(self, kSelf_timer, 0);
        // This only sets a direction and a speed and does not stop at the target; PhaseFamiliars
        // has to end the glide.
        Direct_move_towards_point(self, 320, 240, 4);
    }
}

void PhaseFamiliars(CInstance* self, CInstance* other) {
    // At 4 pixels a step the boss may never land exactly on the centre, so anything nearer than 4
    // on both axes counts as arrival and is snapped into place.
    if (Below(std::fabs(self->x - 320), 4) && Below(std::fabs(self->y - 240), 4)) {
        self->SetSpeed(0);
        self->SetPosition(320, 240);
    }
    const double t = Timer(self);
    if (Equals(t, 1)) {
        SetSelf(self, kSelf_angle, AngleToPlayer(self, other, self->x, self->y));
        Builtin(self, other, CallSlot::part_particles_create, Global(kGlobal_p_system), self->x, self->y,
                Global(kGlobal_partCharge), 1);
        PlaySound(self, other, kSound_sfx_charge);
    }
    if (Equals(t, 180)) PlaySound(self, other, kSound_sfx_bomb);
    // Steps 181 to 399 make 219 firing steps, so a cycle releases 1095 familiars.
    if (Above(t, 180) && Below(t, 400)) {
        for (int i = 0; i < 5; ++i) {
            SetSelf(self, kSelf_i, i);
            const int32_t familiar =
                static_cast<int32_t>(MakeInstance(self->x, self->y, kObject_obj_fam_sorro_survival));
            const double aim = SelfNumber(self, kSelf_angle);
            // WithBlock moves the variables it is given on to the familiar. Copies are passed so
            // that self and other still mean the boss for the loop counter and the aim.
            CInstance* actor = self;
            CInstance* caller = other;
            for (WithBlock with(actor, caller, familiar); with.Running(); with.Next()) {
                actor->SetDirection(static_cast<float>(aim + Direct_random_range(-15, 15)));
                actor->SetSpeed(4);
            }
        }
        LoopEnded(self, kSelf_i, 5);
        // Outside the loop, so the aim turns once a step and not once per familiar: 219 degrees in
        // a cycle.
        SetSelf(self, kSelf_angle, SelfNumber(self, kSelf_angle) + 1);
    }
    // Leaves a pause from step 400, after which step 1 takes a new aim at the player.
    if (Equals(t, 520)) SetSelf(self, kSelf_timer, 0);
}

// The phase is read again for each test, so a change made by one phase lets the next run on the
// same step. The timer is already 0 then, and the setup waits for step 1. The first test covers
// both 0 and 0.5.
void TestSorroSurvivalPattern(CInstance* self, CInstance* other) {
    if (Below(Self(self, kSelf_phase), 1)) PhaseRings(self, other);
    if (Equals(Self(self, kSelf_phase), 1)) PhaseKnives(self, other);
    if (Equals(Self(self, kSelf_phase), 2)) PhaseFamiliars(self, other);
    SpriteBySpeed(self);
}

// The boss half transparent and, for the first 120 steps of a familiar cycle, the aim as a line.
void Draw(CInstance* self, CInstance* other) {
    BossAttack_DrawFaded(self);
    // The line vanishes at step 120, well before the first familiars at 181. The angle is not
    // changed in between, so it shows where the fan will start.
    if (!Equals(Self(self, kSelf_phase), 2) || !Below(Self(self, kSelf_timer), 120)) return;
    const float angle = static_cast<float>(SelfNumber(self, kSelf_angle));
    Builtin(self, other, CallSlot::draw_line, self->x, self->y, self->x + Direct_lengthdir_x(1000, angle),
            self->y + Direct_lengthdir_y(1000, angle));
}

} // namespace

void vtl_Object_obj_test_sorro_survival_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_survival_Create_0", 1);
    BossAttack_Create(self, other, kObject_obj_test_sorro_survival);
}

void vtl_Object_obj_test_sorro_survival_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_survival_Step_0", 1);
    BossAttack_Step(self, other, kObject_obj_test_sorro_survival, TestSorroSurvivalPattern);
}

// Hits are passed on as for any other attack; no exemption from damage is made in these handlers.
void vtl_Object_obj_test_sorro_survival_Collision_52(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_survival_Collision_52", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_survival, kObject_obj_velkaC_bomb);
}

void vtl_Object_obj_test_sorro_survival_Collision_48(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_survival_Collision_48", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_survival, kObject_obj_velkaB_bomb);
}

void vtl_Object_obj_test_sorro_survival_Collision_41(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_survival_Collision_41", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_survival, kObject_obj_velkaA_bomb_2);
}

void vtl_Object_obj_test_sorro_survival_Collision_23(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_survival_Collision_23", 1);
    BossAttack_Hit(self, other, kObject_obj_test_sorro_survival, kObject_shot_parent);
}

void vtl_Object_obj_test_sorro_survival_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_test_sorro_survival_Draw_0", 1);
    // Goes through the local Draw instead of a BossAttack_ routine because of the aim line, whose
    // builtin call also needs other.
    Draw(self, other);
}
