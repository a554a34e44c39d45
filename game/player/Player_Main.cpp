/*
 * Runs the player's step from held controls to position, shots, bombs and death, for whichever
 * shot type the PlayerKind describes. Player_Create fills the instance variables and orb tables;
 * Begin Step derives `invincible` from the shields; the Step then picks the input source and hands
 * it to the movement block and after it the action block. Both blocks ask Input_Held, so a replay
 * drives the same code as live play. Their counters live in instance variables from step to step,
 * while power, bombs and `playerDead` are globals.
 */
#include "player/Player_Main.h"

#include "player/Player_Input.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr int32_t kKeyP = 80; // debug: power up by 8
constexpr int32_t kKeyR = 82; // debug: restart the room
// The `deathTimer` value that turns the player into the death sequence. The hit step already
// counts 1, so this is reached 13 steps after the hit.
constexpr int32_t kDeathCount = 14;

Local Add(const RValue& value, double amount) {
    return Value(value) + Local(amount);
}

// Copies only the used cells, so the script array is triangular: row 0 gets 2 columns, one (x, y)
// pair, and row 3 gets 8. The zeros that pad the shorter rows of an OrbTable are left out.
void FillOrbTable(CInstance* self, InstanceSlot slot, const OrbTable& table) {
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t column = 0; column < 2 * (row + 1); ++column) {
            SetElementOf(Variable_Instance_Ref(self, slot), ArrayAt(row, column), Local(table[row][column]));
        }
    }
}

// The movement block: focus ramp, held counters, the unit direction, releases, speed and the
// clamped move.
void MovementBlock(const PlayerKind& kind, CInstance* self, CInstance* other, InputSource source) {
    // A replay must not be written again while it plays, so each Input_Record call here depends on
    // this.
    const bool live = source != InputSource::Replay;
    auto held = [&](int32_t control) { return Input_Held(self, other, source, control); };

    if (held(kControlFocus)) {
        if (live) Input_Record(kControlFocus);
        Player_Increment(self, kSelf_focusTime, 1);
    } else {
        Player_Increment(self, kSelf_focusTime, -1);
        // Holding focus counts up without a limit, so a release first drops to the top of the
        // ramp: after 40 held steps the first free step makes 39, then 7, and the following ones
        // 6, 5 and so on down to 0.
        if (Above(Self(self, kSelf_focusTime), 7)) SetSelf(self, kSelf_focusTime, 7);
        if (Below(Self(self, kSelf_focusTime), 0)) SetSelf(self, kSelf_focusTime, 0);
    }

    struct Direction {
        int32_t control;
        InstanceSlot axis;
        double sign;
        InstanceSlot counter;
    };
    static constexpr Direction kDirections[4] = {{kControlLeft, kSelf_hori, -1, kSelf_lheld},
                                                 {kControlRight, kSelf_hori, 1, kSelf_rheld},
                                                 {kControlUp, kSelf_vert, -1, kSelf_uheld},
                                                 {kControlDown, kSelf_vert, 1, kSelf_dheld}};
    // The axes still carry the last step's velocity. Holding left alone at speed 4 takes `hori`
    // from -4 to -5, which normalises to -1 and becomes -4 again. With right pressed as well, -4 -
    // 1 + 1 stays -4, so the older direction wins until it is released.
    for (const Direction& direction : kDirections) {
        if (!held(direction.control)) continue;
        if (live) Input_Record(direction.control);
        Player_Increment(self, direction.axis, direction.sign);
        Player_Increment(self, direction.counter, 1);
    }

    const double hori = SelfNumber(self, kSelf_hori), vert = SelfNumber(self, kSelf_vert);
    SetSelf(self, kSelf_length, std::sqrt(hori * hori + vert * vert));
    // Opposite controls pressed from rest add up to 0, and a zero length must not be divided by.
    if (!Equals(Self(self, kSelf_length), 0)) {
        const Local length = Value(Self(self, kSelf_length));
        SetSelf(self, kSelf_hori, Value(Self(self, kSelf_hori)) / length);
        SetSelf(self, kSelf_vert, Value(Self(self, kSelf_vert)) / length);
    }

    if (source == InputSource::Gamepad) {
        // Opposite directions pressed on the same frame cancel each other for that step.
        if (Input_PadPressed(self, other, kControlLeft) && Input_PadPressed(self, other, kControlRight)) {
            SetSelf(self, kSelf_hori, 0);
            // A count of -1 stands for not held, so a button that stays down counts 0 on the next
            // step, like a fresh press.
            SetSelf(self, kSelf_lheld, -1);
            SetSelf(self, kSelf_rheld, -1);
        }
        if (Input_PadPressed(self, other, kControlUp) && Input_PadPressed(self, other, kControlDown)) {
            SetSelf(self, kSelf_vert, 0);
            SetSelf(self, kSelf_uheld, -1);
            SetSelf(self, kSelf_dheld, -1);
        }
    }

    // A counter at -1 marks a release already handled. Without the clearing, the carried velocity
    // would keep the player moving. It follows the normalising, so the other axis is short for one
    // step: releasing up on a settled diagonal at speed 4 leaves `hori` at about 0.8 before the
    // speed is applied, and 1 on the next step.
    for (const Direction& direction : kDirections) {
        if (held(direction.control) || Equals(Self(self, direction.counter), -1)) continue;
        SetSelf(self, direction.axis, 0);
        SetSelf(self, direction.counter, -1);
    }
    if (!held(kControlLeft) && !held(kControlRight)) Player_Increment(self, kSelf_nheld, 1);

    const Local speed = Value(Self(self, held(kControlFocus) ? kSelf_fspeed : kSelf_ufspeed));
    SetSelf(self, kSelf_hori, Value(Self(self, kSelf_hori)) * speed);
    SetSelf(self, kSelf_vert, Value(Self(self, kSelf_vert)) * speed);

    const PlayerBounds& box = kind.bounds;
    // Only the position is clamped, and `hori` keeps its value at an edge. With the right edge at
    // 443, x 440 and `hori` 4 give 444, stored as 443.
    const double x = std::min(std::max(self->x + SelfNumber(self, kSelf_hori), box.left), box.right);
    self->SetPosition(static_cast<float>(x), self->y);
    const double y = std::min(std::max(self->y + SelfNumber(self, kSelf_vert), box.top), box.bottom);
    self->SetPosition(self->x, static_cast<float>(y));
}

bool ContactWithEnemy(CInstance* self, CInstance* other) {
    static constexpr int32_t kKillers[3] = {kObject_familiar_hit_parent, kObject_familiar_hitbox_parent,
                                            kObject_enemy_parent};
    for (int32_t object : kKillers) {
        if (IsTrue(Builtin(self, other, CallSlot::place_meeting, self->x, self->y, object))) return true;
    }
    return false;
}

// The action block: orbs, the fire timer and the shot pattern, contact, bomb start and the
// death countdown. True when the player has turned into the death sequence.
bool ActionBlock(const PlayerKind& kind, CInstance* self, CInstance* other, InputSource source) {
    const bool live = source != InputSource::Replay;
    auto held = [&](int32_t control) { return Input_Held(self, other, source, control); };

    SetSelf(self, kSelf_orbPos,
            Script(vtl_Script_player_orb, self, other, Self(self, kSelf_orbPos), Self(self, kSelf_orbPosF),
                   Self(self, kSelf_orbPosUF), 8));
    Player_Increment(self, kSelf_shot, 1);
    // Power above 128 matches no band of Shot_Level, so nothing would fire: the debug key can take
    // 124 to 132, which is brought back to 128 before the pattern runs.
    if (Above(Global(kGlobal_pwr), 128)) SetGlobal(kGlobal_pwr, 128);

    if (held(kControlShot) && !Player_Exists(self, other, kObject_dialogue_parent)) {
        if (live) Input_Record(kControlShot);
        // Only a press after the last burst has run out restarts the counter. While the control
        // stays held, `firedelay` is renewed and the count runs on.
        if (Equals(Self(self, kSelf_firedelay), 0)) SetSelf(self, kSelf_shot, 0);
        SetSelf(self, kSelf_firedelay, 20);
    }
    // A one-step tap sets 20, drops to 19 and fires at once, so the pattern runs on 20 steps with
    // `shot` going from 0 to 19. A dialogue blocks only the renewal, so a burst under way still
    // finishes.
    if (Above(Self(self, kSelf_firedelay), 0)) {
        Player_Increment(self, kSelf_firedelay, -1);
        Script(kind.shotScript, self, other, Self(self, kSelf_shot), Self(self, kSelf_orbPos));
    }

    if (ContactWithEnemy(self, other) && Equals(Self(self, kSelf_invincible), 0)) SetGlobal(kGlobal_playerDead, 1);

    // Stands after the contact test and before the death count, so a bomb can undo a hit from this
    // same step or from any earlier step of the countdown. The control is recorded only when a
    // bomb really starts.
    if (held(kControlBomb) && !Player_Exists(self, other, kObject_bomb_parent) &&
        !Player_Exists(self, other, kObject_obj_velkaA_bomb_control) && Above(Global(kGlobal_bombs), 0) &&
        !Player_Exists(self, other, kObject_dialogue_parent) && Equals(Self(self, kSelf_invincible), 0)) {
        if (live) Input_Record(kControlBomb);
        Builtin(self, other, CallSlot::instance_create, self->x, self->y, kObject_obj_shield_bomb);
        Builtin(self, other, CallSlot::instance_create, self->x, self->y, kind.bombObject);
        SetGlobal(kGlobal_bombs, Add(Global(kGlobal_bombs), -1));
        Script(vtl_Script_sfx_play, self, other, kSound_sfx_bomb);
        // Covers the rest of this step. From the next Begin Step the bomb shield created above
        // holds it at 1 for as long as that shield exists.
        SetSelf(self, kSelf_invincible, 1);
        SetGlobal(kGlobal_playerDead, 0);
        SetSelf(self, kSelf_deathTimer, 0);
    }

    if (Equals(Global(kGlobal_playerDead), 1)) Player_Increment(self, kSelf_deathTimer, 1);
    if (Equals(Self(self, kSelf_deathTimer), 1)) {
        const Local voice = Builtin(self, other, CallSlot::audio_play_sound, kSound_sfx_pichun, 10, 0);
        Builtin(self, other, CallSlot::audio_sound_gain, voice, Global(kGlobal_vol_sfx), 0);
    }
    if (Equals(Self(self, kSelf_deathTimer), kDeathCount)) {
        SetSelf(self, kSelf_invincible, 1);
        SetGlobal(kGlobal_playerDead, 0);
        SetSelf(self, kSelf_deathTimer, 0);
        {
            // The with-block rebinds these copies to each box in turn, so `self` still names the
            // player for the instance_change below.
            CInstance* box = self;
            CInstance* caller = other;
            for (WithBlock with(box, caller, kObject_obj_graze_hitbox); with.Running(); with.Next()) {
                Builtin(box, caller, CallSlot::instance_destroy);
            }
        }
        Builtin(self, other, CallSlot::instance_change, kObject_obj_death_control, 1);
        return true;
    }
    return false;
}

} // namespace

void Player_Increment(CInstance* self, InstanceSlot slot, double amount) {
    SetSelf(self, slot, Add(Self(self, slot), amount));
}

bool Player_Exists(CInstance* self, CInstance* other, int32_t object) {
    return IsTrue(Builtin(self, other, CallSlot::instance_exists, object));
}

int32_t Player_OrbCount(const RValue& pwr) {
    if (AtLeast(pwr, 32) && Below(pwr, 64)) return 1;
    if (AtLeast(pwr, 64) && Below(pwr, 96)) return 2;
    if (AtLeast(pwr, 96) && Below(pwr, 128)) return 3;
    if (Equals(pwr, 128)) return 4;
    return 0;
}

double Player_ShieldsUp(CInstance* self, CInstance* other) {
    return Player_Exists(self, other, kObject_obj_shield_bomb) || Player_Exists(self, other, kObject_obj_shield_start)
               ? 1
               : 0;
}

void Player_Create(const PlayerKind& kind, CInstance* self, CInstance* other) {
    // The held counters start at 0, so the release loop of the first movement step takes those of
    // unheld directions to -1.
    for (InstanceSlot slot : {kSelf_shot, kSelf_focusTime, kSelf_hori, kSelf_vert, kSelf_lheld, kSelf_rheld,
                              kSelf_uheld, kSelf_dheld, kSelf_nheld}) {
        SetSelf(self, slot, 0);
    }
    SetSelf(self, kSelf_angle, 70);
    SetSelf(self, kSelf_deathTimer, 0);
    SetGlobal(kGlobal_playerDead, 0);
    self->SetImageAngle(0);
    SetSelf(self, kSelf_ufspeed, kind.ufspeed);
    SetSelf(self, kSelf_fspeed, kind.fspeed);
    SetSelf(self, kSelf_firedelay, 0);
    FillOrbTable(self, kSelf_orbPosUF, kind.orbUF);
    FillOrbTable(self, kSelf_orbPosF, kind.orbF);
    // The layouts differ: a formation row lists all its orbs side by side, while `orbPos` has one
    // row per orb. With the table of types A and B, orb 2 reads columns 4 and 5 of row 3 and
    // starts at (-16, 24). The table must be filled before this.
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t axis = 0; axis < 2; ++axis) {
            const Local start = ElementOf(Variable_Instance_Ref(self, kSelf_orbPosUF), ArrayAt(3, 2 * k + axis));
            SetElementOf(Variable_Instance_Ref(self, kSelf_orbPos), ArrayAt(k, axis), Local(start.real()));
        }
    }
    Builtin(self, other, CallSlot::instance_create, self->x, self->y, kObject_obj_shield_start);
    Builtin(self, other, CallSlot::instance_create, self->x, self->y, kObject_obj_graze_hitbox);
    SetSelf(self, kSelf_pausable, 1);
}

// Recomputed from the shields on every step, so a value set during a step lasts no longer than the
// next Begin Step.
void Player_BeginStep(CInstance* self, CInstance* other) {
    SetSelf(self, kSelf_invincible, Player_ShieldsUp(self, other));
}

void Player_Step(const PlayerKind& kind, CInstance* self, CInstance* other) {
    if (GamePaused()) return;
    const bool debug = Equals(Global(kGlobal_debugM), 1);
    if (IsTrue(Builtin(self, other, CallSlot::keyboard_check_released, kKeyP)) && debug) {
        SetGlobal(kGlobal_pwr, Add(Global(kGlobal_pwr), 8));
    }
    if (IsTrue(Builtin(self, other, CallSlot::keyboard_check_released, kKeyR)) && debug) {
        Builtin(self, other, CallSlot::room_restart);
    }
    // Lets a shield that appeared or ended since Begin Step count in this step's contact and bomb
    // tests.
    if (kind.secondShieldTest) SetSelf(self, kSelf_invincible, Player_ShieldsUp(self, other));
    // 3 degrees a step make a full turn in 120 steps.
    self->SetImageAngle(static_cast<float>(static_cast<double>(self->image_angle) + 3));

    if (Input_LiveRecording()) {
        const InputSource source = Input_LiveSource();
        // Without a live device the focus ramp, the held counters and the position stand still,
        // but the action block still runs, because shot and bomb answer to both devices whatever
        // `controller` says.
        if (source != InputSource::None) MovementBlock(kind, self, other, source);
        ActionBlock(kind, self, other, source);
    } else if (Input_ReplayPlaying()) {
        MovementBlock(kind, self, other, InputSource::Replay);
        ActionBlock(kind, self, other, InputSource::Replay);
    }
}

void Player_Snapshot(CInstance* self, CInstance* other) {
    Builtin(self, other, CallSlot::action_snapshot, "snapshot.png");
}

} // namespace game
