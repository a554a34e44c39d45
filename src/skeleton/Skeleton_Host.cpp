/*
 * Holds a file-local tested instance, set through SkeletonCurrentInstanceScope, that takes
 * precedence over the draw_self and room-pass instances. The game speed comes from the timer in
 * version-2 mode or from the room, with 30 when there is no room, and truncation is clamped to the
 * int range.
 */
#include "skeleton/Skeleton_Host.h"

#include "core/Support_Timer.h"
#include "world/Room_Draw.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"

#include <cmath>

namespace {
CInstance* g_testedInstance = nullptr;
}  // namespace

CInstance* SkeletonHost_CurrentInstance() {
    if (g_testedInstance != nullptr) return g_testedInstance;
    if (CInstance* drawing = Draw_DrawingInstance()) return drawing;
    return Room_DrawingInstance();
}

SkeletonCurrentInstanceScope::SkeletonCurrentInstanceScope(CInstance* instance) : previous_(g_testedInstance) {
    g_testedInstance = instance;
}

SkeletonCurrentInstanceScope::~SkeletonCurrentInstanceScope() {
    g_testedInstance = previous_;
}

int32_t SkeletonHost_GameSpeed() {
    if (Instance_Version2Mode()) return SkeletonHost_Truncate(Run_GameSpeedTimer().GetFPS());
    const CRunningRoom* room = Room_Current();
    return room != nullptr ? room->speed : 30;
}

// A floor-based remainder takes the divisor's sign: FloorMod(-1, 60) is 59, where fmod gives -1. A
// zero divisor gives 0.
double SkeletonHost_FloorMod(double a, double b) {
    if (b == 0.0) return 0.0;
    return a - b * std::floor(a / b);
}

int32_t SkeletonHost_Truncate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}
