// obj_cutin_pello: the boss's portrait when a spell card is declared. It jolts up, right and down
// from (400, 240), then sweeps left, slowing to a drift and speeding off again, and removes itself
// after 120 unpaused steps. The runner draws its sprite (alpha above 1 draws opaque).
#include "Game_Code.h"

using namespace game;

namespace {

constexpr double kJoltX = 400;
constexpr double kJoltY = 240;
constexpr double kFastSpeed = 15;
constexpr double kSpeedChange = 2.4;
constexpr double kLifeSteps = 120;

// The counts at which the portrait jumps back to (400, 240) and takes a new direction.
struct Jolt {
    double step;
    double direction;
};
constexpr Jolt kJolts[] = {{1, 90}, {7, 0}, {12, 270}, {15, 180}};

void Set(CInstance* self, const char* name, double value) {
    SetBuiltinVariable(self, name, Local(value));
}

double Get(CInstance* self, const char* name) {
    return BuiltinVariable(self, name).real();
}

} // namespace

void vtl_Object_obj_cutin_pello_Create_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_cutin_pello_Create_0", 1);
    (void)other;
    SetSelf(self, kSelf_timer, 0);
    SetSelf(self, kSelf_pausable, 1);
    Set(self, "image_speed", 0);
    Set(self, "x", 640);
    Set(self, "y", 0);
}

void vtl_Object_obj_cutin_pello_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_cutin_pello_Step_0", 1);
    if (GamePaused()) return;
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
    const double timer = SelfNumber(self, kSelf_timer);
    for (const Jolt& jolt : kJolts) {
        if (!Equals(timer, jolt.step)) continue;
        Set(self, "direction", jolt.direction);
        Set(self, "y", kJoltY);
        Set(self, "x", kJoltX);
    }
    frame.SetLine(4);
    if (Below(timer, 15)) {
        Set(self, "speed", kFastSpeed);
        Set(self, "image_alpha", Get(self, "image_alpha") + 0.25);
    }
    if (AtLeast(timer, 15) && Below(timer, 20)) Set(self, "speed", Get(self, "speed") - kSpeedChange);
    if (AtLeast(timer, 100) && Below(timer, 105)) Set(self, "speed", Get(self, "speed") + kSpeedChange);
    frame.SetLine(7);
    if (Above(timer, 105) && AtMost(timer, kLifeSteps)) {
        Set(self, "speed", kFastSpeed);
        Set(self, "image_alpha", Get(self, "image_alpha") - 0.1);
    }
    frame.SetLine(8);
    if (Equals(timer, kLifeSteps)) Builtin(self, other, CallSlot::instance_destroy);
}
