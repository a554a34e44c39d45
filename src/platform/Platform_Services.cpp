/*
 * Tracks whether this pass started SDL's event subsystem, so a second start or an unmatched free
 * does nothing.
 */
#include "platform/Platform_Services.h"

#include "core/Console_Output.h"

#include <SDL.h>

namespace {

bool s_running = false;

} // namespace

bool Platform_InitServices() {
    if (s_running) return true;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        g_DebugConsole->Output("The event queue could not be started: %s\n", SDL_GetError());
        // s_running stays false here, so FreeServices never quits a subsystem this pass did not
        // start.
        return true;
    }
    s_running = true;
    return true;
}

void Platform_FreeServices() {
    if (!s_running) return;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    s_running = false;
}

bool Platform_ServicesRunning() {
    return s_running;
}
