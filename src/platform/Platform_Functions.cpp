/*
 * Makes the same achievement-cache, achievement and pause-notice calls, in the same order, as
 * PlatformFamily_Start, PlatformFamily_Tick and PlatformFamily_Shutdown.
 */
#include "platform/Platform_Functions.h"

#include "platform/Achievement_Cache.h"
#include "platform/Platform_Query.h"

void Ruvo_Functions_Init() {
    AchievementCache_Reset();
    AchievementCache_Load();
    Platform_InitAchievements();
}

void Ruvo_Functions_Tick() {
    AchievementCache_Tick();
    PauseEvent_Tick();
}

void Ruvo_Functions_Shutdown() {
    AchievementCache_Write();
}
