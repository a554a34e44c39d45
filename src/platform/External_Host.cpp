/*
 * Gives libraries C entry points for posting events and filling maps, as untyped addresses that
 * DLL_Define passes on once it has defined a "RegisterCallbacks" export.
 */
#include "platform/External_Host.h"

#include "ds/Async_Requests.h"
#include "ds/Buffer_Async.h"
#include "ds/DS_Map.h"

#include <mutex>

extern "C" {

void ExternalHost_PostEvent(int32_t mapId, int32_t eventSubtype) {
    // Recursive, so a thread already holding the mutex can post without deadlocking.
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    Async_PostEvent(mapId, eventSubtype);
}

bool ExternalHost_MapAddReal(int32_t mapId, const char* key, double value) {
    return DS_MapAddRealLocked(mapId, key, value);
}

bool ExternalHost_MapAddString(int32_t mapId, const char* key, const char* value) {
    return DS_MapAddStringLocked(mapId, key, value);
}

} // extern "C"

ExternalHostFunctions External_HostFunctions() {
    // Position alone identifies each function: the casts drop the signatures, so a swapped pair
    // would still compile.
    return {{reinterpret_cast<void*>(&ExternalHost_PostEvent), reinterpret_cast<void*>(&CreateDsMap),
             reinterpret_cast<void*>(&ExternalHost_MapAddReal), reinterpret_cast<void*>(&ExternalHost_MapAddString)}};
}
