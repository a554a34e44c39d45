// Two small queues of the platform family, each guarded by its own lock.
//
// The achievement cache keeps achievement and score posts that still have to reach the
// platform's achievement service, in a file of the save area that is read back at the next
// start, and hands them to the service one at a time from the per-step service. On this
// platform there is no service: achievements are disabled at start-up and nothing enables them,
// so the only entries are those read back from the file, and they are written back unchanged.
//
// The script-call queue lets another thread ask the main thread to run a script: the calls wait
// on a ds_queue and run at the start of the asynchronous stage. Nothing on this platform attaches
// a queue, and the drain then only takes and releases its lock.
#pragma once

#include "core/Value_RValue.h"

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

// The cache refuses additions while it holds more than this many entries (so at most 2049).
constexpr int32_t ACHIEVEMENT_CACHE_LIMIT = 2048;
// Steps the sender waits after a failure or a dropped entry.
constexpr int32_t ACHIEVEMENT_PAUSE_STEPS = 600;

enum class AchievementKind : uint32_t {
    Integer = 1, // the value is an integer
    Float = 2,   // 2 and 3: the value is a single-precision float
    FloatAlt = 3,
};

struct AchievementCacheEntry {
    uint32_t kind = 0;
    std::string name;
    uint32_t value = 0; // the integer or the float's bits
};

enum class AchievementSender : int32_t {
    Idle = 0,
    Waiting = 1, // handed to the service, waiting for its answer
    Sent = 2,
    Failed = 3,
    Pausing = 4,
};

// The user name of the platform layer ("player" here); the cache file is named after it.
const char* Platform_GetUserName();
// "<user name>achievementcache.dat" in the save area.
std::string AchievementCache_FileName();

void Achievements_SetEnabled(bool enabled);
bool Achievements_Enabled();
// Achievements disabled (the platform's start-up).
void Platform_InitAchievements();

// Empties the list and puts the sender back to idle (the family's registration).
void AchievementCache_Reset();
// Reads the cache file: one record per entry, {u32 kind, name bytes, zero byte, 4 value bytes},
// little-endian, no header. Does nothing when the cache holds entries; a record cut short by the
// end of the file is not added. The file is written back once when entries were added. Without a
// save area (not set up yet) nothing is read.
void AchievementCache_Load();
// Adds an entry at the tail and writes the file (refused without a word beyond the limit).
void AchievementCache_Add(uint32_t kind, const char* name, uint32_t value);
// Writes the file from the list; an empty list writes nothing, so an old file stays. Without a
// save area nothing is written.
void AchievementCache_Write();
// The per-step sender (nothing while achievements are disabled or the cache is empty).
void AchievementCache_Tick();
// The service's answer for the entry being sent: Sent or Failed (takes the cache's lock).
void AchievementCache_Answer(AchievementSender answer);

const std::list<AchievementCacheEntry>& AchievementCache_Entries();
AchievementSender AchievementCache_SenderState();
int32_t AchievementCache_Countdown();

// The platform's achievement service: posts of kind 1 (integer) and kinds 2 and 3 (float). Both
// answer false and do nothing on this platform.
bool Platform_AchievementPost(uint32_t kind, const char* name, int32_t value);
bool Platform_AchievementPostFloat(uint32_t kind, const char* name, float value);

// ---- the script-call queue ---------------------------------------------------------------

// The lock a thread takes while it queues a call (the script index, the argument count, then
// the arguments), so that the main thread never sees half a call.
std::recursive_mutex& ScriptCallbackQueue_Lock();
// The ds_queue the calls wait on (-1: none, the start value).
void ScriptCallbackQueue_Attach(int32_t queueId);
int32_t ScriptCallbackQueue_Id();
// Runs every queued call: a script index that is not a number or is negative is skipped; each
// script runs for no instance with its arguments, its result dropped; a failing script's text is
// reported as a runtime error.
void ScriptCallbackQueue_Run();
