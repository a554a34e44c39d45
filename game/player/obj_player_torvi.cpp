// obj_player_torvi: the second player character. It reads its controls live (keyboard or gamepad
// 0; never a replay, and it records none), moves by its built-in speeds with the HUD frame as its
// wall, fires pairs of shots and at full power keeps four beams on itself, dies by bullets and
// hittable familiars, and bombs with the bomb shield alone. Shot and bomb are always the
// keyboard's: the configured shot key, and X for the bomb.
#include "Game_Colours.h"
#include "player/Player_Main.h"
#include "player/Player_ShotHit.h"
#include "player/Player_Shots.h"

#include "input/Input_Builtins.h"

#include <cmath>

using namespace game;

namespace {

constexpr double kUnfocused = 4.2;
constexpr double kFocused = 2.25;
// Probe distance for the HUD test. It is larger than the fastest step, 4.2, so contact is seen
// before a step could carry the character into the wall.
constexpr double kWallReach = 5;
constexpr double kFullPower = 128;
constexpr int32_t kKeyX = 88;
constexpr int32_t kKeyLeftArrow = 37;
constexpr int32_t kKeyRightArrow = 39;
// Compared with Equals in Shoot, which is why Step first cuts any higher power down to exactly
// this value.
constexpr double kDeathCount = 14;

// Indexes into the global control array. The four directions must stay 0 to 3, because Move fills
// its held array by counting over them.
enum Control : int32_t { kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kShot = 4, kFocus = 6 };

Local ControlCode(int32_t control) {
    return GlobalAt(kGlobal_control, control);
}

bool KeyHeld(const Local& code) {
    return Direct_keyboard_check(code.int32()) != 0;
}

bool ShotKeyHeld() {
    return KeyHeld(ControlCode(kShot));
}

// ---- controls and movement -------------------------------------------------------------------

struct Controls {
    // Chooses how the code read from the control array is checked: as a button on gamepad 0, or as
    // a keyboard key.
    bool gamepad;
    bool Held(CInstance* self, CInstance* other, int32_t control) const {
        const Local code = ControlCode(control);
        if (!gamepad) return KeyHeld(code);
        return IsTrue(Builtin(self, other, CallSlot::gamepad_button_check, 0, code));
    }
    bool Pressed(CInstance* self, CInstance* other, int32_t control) const {
        const Local code = ControlCode(control);
        if (!gamepad) return IsTrue(Builtin(self, other, CallSlot::keyboard_check_pressed, code));
        return IsTrue(Builtin(self, other, CallSlot::gamepad_button_check_pressed, 0, code));
    }
};

// Ties one control to the axis it drives, its sign there, and the counter of steps it has been
// held. A counter of -1 means the release has already been dealt with.
struct Direction {
    int32_t control;
    InstanceSlot axis;
    double sign;
    InstanceSlot counter;
};
// Order matters: both entries of an axis write the same slot, so with left and right both held the
// later one, right, wins, and down wins over up.
constexpr Direction kDirections[4] = {{kLeft, kSelf_hori, -1, kSelf_lheld},
                                      {kRight, kSelf_hori, 1, kSelf_rheld},
                                      {kUp, kSelf_vert, -1, kSelf_uheld},
                                      {kDown, kSelf_vert, 1, kSelf_dheld}};

// Tests the character's mask at a shifted position without moving it.
bool Wall(CInstance* self, CInstance* other, double dx, double dy) {
    return IsTrue(Builtin(self, other, CallSlot::place_meeting, self->x + dx, self->y + dy, kObject_obj_hud));
}

// Works out hori and vert in passes that overwrite one another: held directions, diagonal scaling,
// opposite presses, releases, then walls. Only the final values reach the built-in speeds, so a
// new rule has to go in at the right place in that order.
void Move(CInstance* self, CInstance* other, const Controls& controls) {
    bool held[4];
    for (int32_t k = 0; k < 4; ++k) held[k] = controls.Held(self, other, k);

    if (controls.Held(self, other, kFocus)) {
        SetSelf(self, kSelf_focus, 1);
        Player_Increment(self, kSelf_focusTime, 1);
    } else {
        SetSelf(self, kSelf_focus, 0);
        // Focus time grows without limit here while focus is held, but runs down from 7 at most.
        // After 40 focused steps the first unfocused one gives 39, cut to 7; seven more bring it
        // to 0, where it stays.
        Player_Increment(self, kSelf_focusTime, -1);
        if (Above(Self(self, kSelf_focusTime), 7)) SetSelf(self, kSelf_focusTime, 7);
        if (Below(Self(self, kSelf_focusTime), 0)) SetSelf(self, kSelf_focusTime, 0);
    }
    const double speed = Equals(Self(self, kSelf_focus), 1) ? kFocused : kUnfocused;

    for (const Direction& direction : kDirections) {
        if (!held[direction.control]) continue;
        SetSelf(self, direction.axis, direction.sign * speed);
        Player_Increment(self, direction.counter, 1);
    }
    // Exactly one direction on each axis is held, so the loop above has just rewritten both values
    // and the factor cannot build up from step to step. Unfocused, 4.2 becomes about 2.97 on each
    // axis, which keeps the overall speed at 4.2.
    if ((held[kUp] != held[kDown]) && (held[kLeft] != held[kRight])) {
        const Local diagonal(std::sqrt(0.5));
        SetSelf(self, kSelf_hori, Value(Self(self, kSelf_hori)) * diagonal);
        SetSelf(self, kSelf_vert, Value(Self(self, kSelf_vert)) * diagonal);
    }
    // Opposite keys going down in the same step cancel out for that step. If both stay held, the
    // next step's loop lets right win again.
    if (controls.Pressed(self, other, kLeft) && controls.Pressed(self, other, kRight)) {
        SetSelf(self, kSelf_hori, 0);
        SetSelf(self, kSelf_lheld, -1);
        SetSelf(self, kSelf_rheld, -1);
    }
    if (controls.Pressed(self, other, kUp) && controls.Pressed(self, other, kDown)) {
        SetSelf(self, kSelf_vert, 0);
        SetSelf(self, kSelf_uheld, -1);
        SetSelf(self, kSelf_dheld, -1);
    }
    for (const Direction& direction : kDirections) {
        // The -1 mark makes a release clear the axis only once. Without it, holding right alone
        // would be undone every step by left not being held. It also means that the first step of
        // a new press counts up to 0.
        if (held[direction.control] || Equals(Self(self, direction.counter), -1)) continue;
        SetSelf(self, direction.axis, 0);
        SetSelf(self, direction.counter, -1);
    }
    if (!held[kLeft] && !held[kRight]) Player_Increment(self, kSelf_nheld, 1);

    // Each axis is stopped on its own, so the character can still slide along a wall while pushing
    // into it diagonally.
    if (held[kRight] && Wall(self, other, kWallReach, 0)) SetSelf(self, kSelf_hori, 0);
    if (held[kLeft] && Wall(self, other, -kWallReach, 0)) SetSelf(self, kSelf_hori, 0);
    if (held[kDown] && Wall(self, other, 0, kWallReach)) SetSelf(self, kSelf_vert, 0);
    if (held[kUp] && Wall(self, other, 0, -kWallReach)) SetSelf(self, kSelf_vert, 0);

    self->SetHSpeed(static_cast<float>(SelfNumber(self, kSelf_hori)));
    self->SetVSpeed(static_cast<float>(SelfNumber(self, kSelf_vert)));
}

// ---- shooting and lasers -------------------------------------------------------------------

struct Beam {
    InstanceSlot slot;
    double dx, dy;
    double created;   // direction when made
    double focused;   // direction while steered with focus
    double unfocused; // direction while steered without
};
// The side beams lean outward by 4 degrees without focus and inward by 4 with it, when they cross
// about 343 pixels above the character (24 / tan 4°). The offsets equal those of kOptions4, so
// each beam starts at a drawn option; change both tables together.
constexpr Beam kBeams[4] = {{kSelf_laser, -24, 0, 94, 86, 94},
                            {kSelf_laser2, 24, 0, 86, 94, 86},
                            {kSelf_laser3, -12, -24, 90, 90, 90},
                            {kSelf_laser4, 12, -24, 90, 90, 90}};

struct TorviShot {
    double dx, direction;
};
// A volley takes entries from the front: two shots give the parallel pair 8 pixels either side,
// four add the pair that fans out 6 degrees from the centre. The shot count must not exceed 4.
constexpr TorviShot kVolley[4] = {{-8, 90}, {8, 90}, {0, 84}, {0, 96}};

void PlayerTorviVolley(CInstance* self, CInstance* other, int32_t shots) {
    Shot_Sound(self, other);
    for (int32_t k = 0; k < shots; ++k)
        Shot_Fire(self, other, kObject_obj_torvi_shot, self->x + kVolley[k].dx, self->y, kVolley[k].direction);
}

void MakeBeams(CInstance* self, CInstance* other) {
    for (const Beam& beam : kBeams) {
        const Local made = Shot_Create(self, other, kObject_obj_torvi_laser, self->x + beam.dx, self->y + beam.dy);
        // The stored id is how SteerBeams finds this beam on later steps.
        SetSelf(self, beam.slot, made);
        const double direction = beam.created;
        WithInstance(self, other, made,
                     [direction](CInstance* laser) { laser->SetDirection(static_cast<float>(direction)); });
    }
}

void SteerBeams(CInstance* self, CInstance* other) {
    const bool focused = Equals(Self(self, kSelf_focus), 1);
    // Inside the lambda the instance acted on is the beam, so the character is kept separately to
    // supply the position to follow.
    CInstance* character = self;
    for (const Beam& beam : kBeams) {
        const Local id = Value(Self(self, beam.slot));
        WithInstance(self, other, id, [&](CInstance* laser) {
            laser->SetDirection(static_cast<float>(focused ? beam.focused : beam.unfocused));
            laser->SetPosition(static_cast<float>(static_cast<double>(character->x) + beam.dx), laser->y);
            laser->SetPosition(laser->x, static_cast<float>(static_cast<double>(character->y) + beam.dy));
            Script(vtl_Script_effect_player, laser, character, laser->x, laser->y, kColourWhite, 2);
        });
    }
}

// The shot slot counts the steps of the current press, since Step clears it when the key is up. At
// full power, count 1 creates the beams and later counts steer them, so power that reaches 128 in
// the middle of a press brings beams only with the next one.
void Shoot(CInstance* self, CInstance* other) {
    if (!ShotKeyHeld() || Player_Exists(self, other, kObject_dialogue_parent)) return;
    Player_Increment(self, kSelf_shot, 1);
    const RValue& pwr = Global(kGlobal_pwr);
    const bool volley = Shot_Every(Self(self, kSelf_shot), 6);
    if (AtLeast(pwr, 0) && Below(pwr, kFullPower)) {
        if (volley) PlayerTorviVolley(self, other, 2);
    }
    if (Equals(pwr, kFullPower)) {
        if (volley) PlayerTorviVolley(self, other, 4);
        if (Equals(Self(self, kSelf_shot), 1)) MakeBeams(self, other);
        if (Above(Self(self, kSelf_shot), 1)) SteerBeams(self, other);
    }
}

// ---- hit, death and bomb -------------------------------------------------------------------

void HitTest(CInstance* self, CInstance* other) {
    static constexpr int32_t kKillers[3] = {kObject_bullet_parent, kObject_familiar_hit_parent,
                                            kObject_familiar_hitbox_parent};
    bool touched = false;
    for (int32_t object : kKillers) touched = touched || Shot_Meets(self, other, object);
    // Only raises the flag. DeathSequence, called next in Step, starts counting on it in the same
    // step.
    if (touched && Equals(Self(self, kSelf_invincible), 0)) SetGlobal(kGlobal_playerDead, 1);
}

// The death sequence; true when the character has turned into obj_death_control.
bool DeathSequence(CInstance* self, CInstance* other) {
    if (Equals(Global(kGlobal_playerDead), 1)) Player_Increment(self, kSelf_deathTimer, 1);
    // The count stands at 1 only on the step of the hit, so the sound starts once per death.
    if (Equals(Self(self, kSelf_deathTimer), 1)) {
        const Local voice = Builtin(self, other, CallSlot::audio_play_sound, kSound_sfx_pichun, 10, 0);
        Builtin(self, other, CallSlot::audio_sound_gain, voice, Global(kGlobal_vol_sfx), 0);
    }
    if (!Equals(Self(self, kSelf_deathTimer), kDeathCount)) return false;
    // The death state is cleared before the change, because afterwards this instance runs as
    // another object. A caller that gets true must stop at once.
    SetSelf(self, kSelf_invincible, 1);
    SetGlobal(kGlobal_playerDead, 0);
    SetSelf(self, kSelf_deathTimer, 0);
    Builtin(self, other, CallSlot::instance_change, kObject_obj_death_control, 1);
    return true;
}

// Tests X as held, not pressed. Holding it still spends one bomb at a time, because the shield
// made here keeps invincible at 1 on the following steps.
void Bomb(CInstance* self, CInstance* other) {
    if (!KeyHeld(Local(static_cast<double>(kKeyX))) || Player_Exists(self, other, kObject_bomb_parent) ||
        !Above(Global(kGlobal_bombs), 0) || Player_Exists(self, other, kObject_dialogue_parent) ||
        !Equals(Self(self, kSelf_invincible), 0)) {
        return;
    }
    Builtin(self, other, CallSlot::instance_create, self->x, self->y, kObject_obj_shield_bomb);
    SetGlobal(kGlobal_bombs, Value(Global(kGlobal_bombs)) - Local(1.0));
    SetSelf(self, kSelf_invincible, 1);
    // Cancels a hit taken in this same step: the count is then 1, DeathSequence has returned
    // false, and Step still reaches Bomb. From the next step on, Step returns before getting here.
    SetGlobal(kGlobal_playerDead, 0);
    SetSelf(self, kSelf_deathTimer, 0);
}

// ---- drawing -------------------------------------------------------------------------------

struct Option {
    double dx, dy;
};
constexpr Option kOptions1[] = {{0, -40}};
constexpr Option kOptions2[] = {{-24, 0}, {24, 0}};
constexpr Option kOptions3[] = {{-24, 0}, {24, 0}, {0, 24}};
constexpr Option kOptions4[] = {{-24, 0}, {24, 0}, {-12, -24}, {12, -24}};
struct OptionRow {
    // Lowest power at which this row applies.
    double from;
    const Option* options;
    int32_t count;
};
// Highest threshold first, since DrawOptions stops at the first row that fits: power 100 skips 128
// and draws the three options of the 96 row. Below 32 nothing is drawn. Each count must match the
// length of its array.
constexpr OptionRow kOptionRows[4] = {{128, kOptions4, 4}, {96, kOptions3, 3}, {64, kOptions2, 2}, {32, kOptions1, 1}};

void DrawOptions(CInstance* self, CInstance* other) {
    const RValue& pwr = Global(kGlobal_pwr);
    for (const OptionRow& row : kOptionRows) {
        if (!AtLeast(pwr, row.from)) continue;
        for (int32_t k = 0; k < row.count; ++k) {
            Player_DrawSprite(self, other, kSprite_spr_torvi_option, 0, self->x + row.options[k].dx,
                              self->y + row.options[k].dy, 1, self->image_angle, 1);
        }
        return;
    }
}

} // namespace

void vtl_Object_obj_player_torvi_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_torvi_Create_0", 1);
    for (InstanceSlot slot : {kSelf_shot, kSelf_focus, kSelf_focusTime, kSelf_hori, kSelf_vert, kSelf_lheld,
                              kSelf_rheld, kSelf_uheld, kSelf_dheld, kSelf_nheld}) {
        SetSelf(self, slot, 0);
    }
    // -4 is GameMaker's noone: no beam yet.
    for (const Beam& beam : kBeams) SetSelf(self, beam.slot, -4);
    SetSelf(self, kSelf_deathTimer, 0);
    SetSelf(self, kSelf_invincible, 1);
    SetGlobal(kGlobal_playerDead, 0);
    self->SetImageAngle(0);
    Builtin(self, other, CallSlot::instance_create, self->x, self->y, kObject_obj_shield_start);
    Builtin(self, other, CallSlot::instance_create, self->x, self->y, kObject_obj_graze_hitbox);
    SetSelf(self, kSelf_pausable, 1);
}

void vtl_Object_obj_player_torvi_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_torvi_Step_0", 1);
    if (GamePaused()) return;
    // Worked out anew on each unpaused step from the bomb shield's existence, so protection from a
    // bomb ends when its shield does.
    SetSelf(self, kSelf_invincible, Player_Exists(self, other, kObject_obj_shield_bomb) ? 1 : 0);
    // Spins the options, which are drawn with this angle, a full turn in 120 steps. The
    // character's idle picture is drawn at angle 0.
    self->SetImageAngle(static_cast<float>(static_cast<double>(self->image_angle) + 3));
    // While the death count runs, only the count goes on: no moving, shooting, hit test or bomb.
    if (Above(Self(self, kSelf_deathTimer), 0)) {
        DeathSequence(self, other);
        return;
    }
    const RValue& controller = Global(kGlobal_controller);
    if (Equals(controller, 0) || Equals(controller, 1)) Move(self, other, Controls{Equals(controller, 1)});
    // Must come before Shoot: a power of 130 would match neither of its two power ranges, and
    // nothing would be fired.
    if (Above(Global(kGlobal_pwr), kFullPower)) SetGlobal(kGlobal_pwr, kFullPower);
    frame.SetLine(7);
    Shoot(self, other);
    // Makes the next press start again from count 1, which is what creates the beams.
    if (!ShotKeyHeld()) SetSelf(self, kSelf_shot, 0);
    frame.SetLine(9);
    HitTest(self, other);
    if (DeathSequence(self, other)) return;
    Bomb(self, other);
}

void vtl_Object_obj_player_torvi_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_torvi_Draw_0", 1);
    // Shown from the step after an uncancelled hit, counts 2 to 13; at 14 the instance has changed
    // object.
    if (Above(Self(self, kSelf_deathTimer), 1))
        Player_DrawSprite(self, other, kSprite_spr_red_box, 0, 24, 12, 1, 0, 0.5);
    if (Direct_keyboard_check(kKeyLeftArrow) != 0) {
        Player_DrawLean(self, other, kSelf_lheld, kSprite_spr_torvi_lstart, kSprite_spr_torvi_left);
    } else if (Direct_keyboard_check(kKeyRightArrow) != 0) {
        Player_DrawLean(self, other, kSelf_rheld, kSprite_spr_torvi_rstart, kSprite_spr_torvi_right);
    } else {
        // Five frames of six steps each, looping every 30: a count of 17 shows frame 2, and 30
        // shows frame 0 again. Move advances the count only while neither left nor right is held.
        const double frameShown = std::floor(std::fmod(SelfNumber(self, kSelf_nheld), 30) / 6);
        Player_DrawSprite(self, other, kSprite_spr_torvi_idle, frameShown, self->x, self->y, 1, 0, 1);
    }
    Player_DrawFocus(self, other);
    DrawOptions(self, other);
}

// 112 is the key code of F1.
void vtl_Object_obj_player_torvi_KeyRelease_112(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_player_torvi_KeyRelease_112", 1);
    Player_Snapshot(self, other);
}
