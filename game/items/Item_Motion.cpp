/*
 * Carries out the events of the items, each of which passes in its own ItemKind. Item_Create sets
 * the homing flag and, where needed, the timer; Item_Step reads them to choose between flying and
 * falling, and nothing here clears the flag again. The code only sets speeds and directions; the
 * engine does the moving. Item_Collect runs the item's effect, which builds on the Item_Add
 * functions and Item_ShowNumber.
 */
#include "items/Item_Motion.h"

#include "builtins/Builtin_Direct_Math.h"

namespace game {

namespace {

constexpr double kCollectionLine = 160;
constexpr double kHomingSpeed = 10;
constexpr double kFallCap = 2.5;
// Launch speeds must stay above this value, or the first falling step would cut them to 0.
constexpr double kRiseCut = -2;
constexpr double kRemovalDepth = 640;
constexpr double kHomingDelay = 15;

void RemoveBelowField(CInstance* self, CInstance* other) {
    if (Above(BuiltinVariable(self, "y"), kRemovalDepth)) Builtin(self, other, CallSlot::instance_destroy);
}

// Direction at the point and the speed set, as move_towards_point does.
void MoveTowards(CInstance* self, double x, double y, double speed) {
    SetBuiltinVariable(self, "direction",
                       Local(static_cast<double>(
                           Direct_point_direction(self->x, self->y, static_cast<float>(x), static_cast<float>(y)))));
    SetBuiltinVariable(self, "speed", Local(speed));
}

void Fall(CInstance* self, double step) {
    SetBuiltinVariable(self, "hspeed", Local(0.0));
    SetBuiltinVariable(self, "vspeed", BuiltinVariable(self, "vspeed") + Local(step));
    if (Above(BuiltinVariable(self, "vspeed"), kFallCap)) SetBuiltinVariable(self, "vspeed", Local(kFallCap));
    if (Below(BuiltinVariable(self, "vspeed"), kRiseCut)) SetBuiltinVariable(self, "vspeed", Local(0.0));
}

} // namespace

void Item_Create(CInstance* self, CInstance* other, const ItemKind& kind) {
    // The game never turns the actions' relative flag on, so setting the vertical speed is a plain
    // assignment.
    if (!kind.drifts) SetBuiltinVariable(self, "vspeed", Local(kind.launchSpeed));
    SetSelf(self, kSelf_val, 0);
    SetSelf(self, kSelf_homing, 0);
    SetSelf(self, kSelf_pausable, 1);
    if (kind.homesAfterDelay) SetSelf(self, kSelf_timer, 0);
    if (kind.drifts) {
        SetBuiltinVariable(self, "speed", Local(0.5));
        SetBuiltinVariable(self, "direction", Local(Direct_random_range(0, 360)));
    }
    // 0 passes as a sound index, so only a negative value means silence.
    if (kind.sound >= 0) Script(vtl_Script_sfx_play, self, other, kind.sound);
}

// The pause test comes before the timer, so paused steps do not use up the homing delay.
void Item_Step(CInstance* self, CInstance* other, const ItemKind& kind) {
    if (GamePaused()) return;
    if (kind.homesAfterDelay) {
        SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
        if (Equals(Self(self, kSelf_timer), kHomingDelay)) SetSelf(self, kSelf_homing, 1);
    }
    const bool player = IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_player_parent));
    // The flag outlasts its cause: an item once called keeps following after the player drops
    // below the line.
    if (player && AtMost(ScopeVariable(kObject_player_parent, "y"), kCollectionLine)) SetSelf(self, kSelf_homing, 1);
    // The direction is worked out anew each step to follow a moving player. With the player gone,
    // a drifting item keeps its last speed and direction, while the others fall.
    if (Equals(Self(self, kSelf_homing), 1) && player) {
        MoveTowards(self, ScopeVariable(kObject_player_parent, "x").real(),
                    ScopeVariable(kObject_player_parent, "y").real(), kHomingSpeed);
    } else if (!kind.drifts) {
        Fall(self, kind.fallStep);
    }
    RemoveBelowField(self, other);
}

void Item_OutsideRoom(CInstance* self, CInstance* other) {
    RemoveBelowField(self, other);
}

void Item_Collect(CInstance* self, CInstance* other, void (*effect)(CInstance* self, CInstance* other)) {
    if (GamePaused()) return;
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_item_collect);
    effect(self, other);
    // Comes last because effects still read the item's position and homing flag.
    Builtin(self, other, CallSlot::instance_destroy);
}

// `score` is one game-wide value in GameMaker; `self` is only the way to reach it.
void Item_AddScore(CInstance* self, double points) {
    SetBuiltinVariable(self, "score", BuiltinVariable(self, "score") + Local(points));
}

void Item_AddGlobal(GlobalSlot slot, double amount) {
    SetGlobal(slot, Value(Global(slot)) + Local(amount));
}

void Item_ShowNumber(CInstance* self, CInstance* other, int32_t textObject, const Local& number) {
    const Local text = Builtin(self, other, CallSlot::instance_create, self->x, self->y, textObject);
    for (WithBlock with(self, other, RValue_TruncateInt32(text.real())); with.Running(); with.Next()) {
        // The image angle serves as the carrier of the number. As a float it holds whole numbers
        // exactly up to 16777216.
        self->SetImageAngle(static_cast<float>(number.real()));
    }
}

// There is no upper limit here, so callers first check that the bombs are below 10.
void Item_AddBombPiece(CInstance* self, CInstance* other) {
    Item_AddGlobal(kGlobal_bombPiece, 1);
    if (!Equals(Global(kGlobal_bombPiece), 3)) return;
    Item_AddGlobal(kGlobal_bombs, 1);
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_bombget);
    SetGlobal(kGlobal_bombPiece, 0);
}

} // namespace game
