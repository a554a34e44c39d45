/*
 * Answers which game instance the skeleton code is working for, how fast the game runs, and how a
 * double becomes an int. An instance under test takes precedence over the drawn ones.
 */
#include "skeleton/Skeleton_Context.h"

#include "core/Support_Timer.h"
#include "world/Instance_Class.h"
#include "world/Instance_Drawn.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"

#include <cmath>

namespace {
// Written only by the scope class below, null outside a scope.
CInstance* g_testedInstance = nullptr;
} // namespace

CInstance* SkeletonContext_CurrentInstance() {
    if (g_testedInstance != nullptr) return g_testedInstance;
    if (CInstance* drawing = Draw_DrawingInstance()) return drawing;
    return Room_DrawingInstance();
}

// Keeping the previous instance lets scopes nest.
SkeletonCurrentInstanceScope::SkeletonCurrentInstanceScope(CInstance* instance) : previous_(g_testedInstance) {
    g_testedInstance = instance;
}

SkeletonCurrentInstanceScope::~SkeletonCurrentInstanceScope() {
    g_testedInstance = previous_;
}

int32_t SkeletonContext_GameSpeed() {
    if (Instance_Version2Mode()) return SkeletonContext_Truncate(Run_GameSpeedTimer().GetFPS());
    const CRunningRoom* room = Room_Current();
    return room != nullptr ? room->speed : 30;
}

int32_t SkeletonContext_Truncate(double value) {
    if (std::isnan(value)) return 0;
    // Limits are checked before the cast, which is undefined for values outside the int range.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}
