// The four host functions a library receives through its "RegisterCallbacks" export, in the order
// it receives them: post an asynchronous event with a ds_map, create a ds_map from pairs, add a
// number to a ds_map, add a text to a ds_map.
//
// A library may call them from its own threads at any time: each one takes DsMutex for the
// whole of its work on shared tables, so the main thread never sees a map half changed and the
// pending request list never changes under a walk. The map maker is the data-structure layer's
// own CreateDsMap, which builds the new map apart and takes DsMutex to file it.
#pragma once

#include <cstdint>

extern "C" {
// Queues asynchronous event `eventSubtype` with the map; the map is destroyed after the event.
void ExternalHost_PostEvent(int32_t mapId, int32_t eventSubtype);
// True when a new entry was made (false for a map that does not exist or a key already there).
bool ExternalHost_MapAddReal(int32_t mapId, const char* key, double value);
bool ExternalHost_MapAddString(int32_t mapId, const char* key, const char* value);
}

// The four in the order "RegisterCallbacks" takes them.
struct ExternalHostFunctions {
    void* functions[4];
};
ExternalHostFunctions External_HostFunctions();
