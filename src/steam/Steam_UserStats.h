// Steam stats, achievements and leaderboards.
//
// Stats are usable once Steam has delivered the current values for this game; a change made
// by a setter is stored back once per step (SteamStats_StoreIfChanged), and a store that Steam
// refuses is tried again the next step.
//
// Leaderboards are found (or created) by name and their handles kept in a table. A score
// upload or download goes out at once when its leaderboard's handle is known; otherwise it
// waits in a queue (newest first) until the find answers: found, the queue's requests for it
// are sent (uploads always keep the best score); missing, its downloads fail and its uploads
// are dropped. Results reach scripts as asynchronous events (69) whose "event_type" is
// "leaderboard_upload" or "leaderboard_download".
#pragma once

#include <cstdint>

void SteamStats_Init();
void SteamStats_Shutdown();
void SteamStats_StoreIfChanged();

// The stats operations of the built-ins; while stats are not ready each answers 0 and calls
// nothing (so does each when the user-stats interface is missing).
bool SteamStats_Ready();
int32_t SteamStats_SetAchievement(const char* name);
int32_t SteamStats_GetAchievement(const char* name);
int32_t SteamStats_ClearAchievement(const char* name);
int32_t SteamStats_SetStatInt(const char* name, int32_t value);
int32_t SteamStats_SetStatFloat(const char* name, double value);
int32_t SteamStats_SetAvgRate(const char* name, double count, double length);
int32_t SteamStats_GetStatInt(const char* name);
double SteamStats_GetStatFloat(const char* name);
// Resets the stats (and the achievements too) when the interface is there.
void SteamStats_ResetAll(bool achievementsToo);

// 1 when a find (or create) is under way or done, 0 when not logged on.
int32_t SteamStats_CreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType);
// The post id of the upload, or -1 when not logged on. `bufferId` -1: no details.
int32_t SteamStats_UploadScore(const char* name, int32_t score, int32_t bufferId, bool force);
// The request id of the download (type 0 global, 1 around the user, 2 friends), or -1 when
// not logged on.
int32_t SteamStats_DownloadScores(const char* name, int32_t type, int32_t start, int32_t end);

// Inspection (tests): leaderboard records and queued requests.
int32_t SteamStats_LeaderboardCount();
int32_t SteamStats_QueuedCount();
