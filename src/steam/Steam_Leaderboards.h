// The leaderboard half of the stats module (Steam_UserStats.h states its behaviour).
#pragma once

#include "ds/Async_Requests.h"

#include <cstdint>

// At the module's start: an empty table and queue, post ids from 1.
void Leaderboards_Start();
// At its shutdown: the table is dropped; queued downloads complete as failed (their events
// report status -1) and queued uploads are dropped.
void Leaderboards_Stop();

// The process callback of a download's request record: the leaderboard_download map.
int32_t Leaderboard_DownloadToMap(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapId);
