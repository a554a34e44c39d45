// What the saved-game files share: the room records and the installed hooks.
#pragma once

#include "world/Game_Save.h"

#include <cstdint>
#include <set>

class RecordReader;
class RecordWriter;

// A running room's record: settings, backgrounds, views, tiles, layers, then its active and
// deactivated instances (each the instance's own saved-game record).
void GameSave_WriteRoom(CRunningRoom* room, IBuffer* buffer);
// Reads a room record into a fresh room that nothing else knows. Its instances are in no id
// hash, object list or collision index; the ids of the current room's instances must be new to
// `ids`, which collects them. `layers` receives the staged layer record (null when there is
// none). False for damaged data.
bool GameLoad_ReadRoom(IBuffer* buffer, CRunningRoom* room, bool current, std::set<int32_t>& ids, void** layers);
// Files the instances of the loaded current room in the id hash (both lists), the object lists
// and the collision index (active ones), and on their layers.
void GameLoad_FileCurrentRoom(CRunningRoom* room);
