/*
 * Forwards the family's start, step and shutdown to the achievement cache, the achievement setup
 * and the pause notice.
 */
#include "platform/Platform_Family.h"

#include "platform/Achievement_Cache.h"
#include "platform/Platform_Query.h"

void PlatformFamily_Start() {
    AchievementCache_Reset();
    AchievementCache_Load();
    Platform_InitAchievements();
}

void PlatformFamily_Tick() {
    AchievementCache_Tick();
    PauseEvent_Tick();
}

void PlatformFamily_Shutdown() {
    AchievementCache_Write();
}
