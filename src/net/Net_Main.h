// The networking subsystem as the program starts and stops it.
#pragma once

#include "ds/Async_Requests.h"

#include <cstdint>

// Shutdown: every socket and server destroyed (what destroyed sockets still had to send gets one
// last attempt without waiting; the rest is dropped), then every HTTP transfer aborted and its
// thread joined (their records stay listed, for the pending list's own clean-up).
void Network_Shutdown();

// The HTTP fetch of sprites and backgrounds added from a URL: sets the HTTP-used flag and starts
// a GET with the loader's completion and clean-up.
bool Http_GetForResource(const char* url, AsyncProcessCallback done, AsyncCleanupCallback cleanup, void* user_data);
