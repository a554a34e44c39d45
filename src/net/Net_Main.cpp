/*
 * Stops networking in order: sockets first, then the event map, then HTTP; resource fetches flag
 * HTTP as used before their GET.
 */
#include "net/Net_Main.h"

#include "net/Http_Client.h"
#include "net/Net_Table.h"

void Network_Shutdown() {
    Network_DestroyAllSockets();
    Net_ReleaseEventMap();
    Http_Shutdown();
}

bool Http_GetForResource(const char* url, AsyncProcessCallback done, AsyncCleanupCallback cleanup, void* user_data) {
    Http_SetUsed();
    return Http_Get(url, -1, done, cleanup, user_data);
}
