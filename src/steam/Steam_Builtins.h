// The steam_* built-ins, in two implementation lists (the family order table registers them).
//
// Every built-in first asks whether Steam is on; while it is off, and while an interface the
// built-in needs is missing, it answers its off value and touches nothing: the number -1 for
// most, the number 0 for steam_initialised, the three overlay openers and
// steam_get_user_persona_name, the empty string for the four text answers, the 64-bit -1 for
// steam_get_user_steam_id and the four query constructors, and nothing at all (the result as
// the call prepared it) for steam_reset_all_stats, steam_reset_all_stats_achievements and
// steam_ugc_start_item_update.
#pragma once

#include "core/Function_Table.h"

// Overlay, user and application queries, cloud files, screenshots, stats and leaderboards.
BuiltinImplList Steam_Builtins();
// Workshop items and queries.
BuiltinImplList SteamUGC_Builtins();
