/*
 * Wraps SDL's window and clipboard calls and the scheduler's nice value. The window functions
 * check the main window handle first, and priorities go through a fixed table to a nice value.
 */
#include "platform/Platform_QueryWindow.h"

#include "gfx/Window_Main.h"

#include <SDL.h>

#include <sys/resource.h>

namespace {

struct PriorityLevel {
    int32_t priority;
    int32_t nice;
};
// Searched in order, and a priority outside the table falls through to nice 0.
const PriorityLevel kPriorityLevels[] = {{-3, 19}, {-2, 2}, {-1, 1}, {0, 0}, {1, -1}, {2, -5}, {3, -10}};

} // namespace

bool Window_HasFocus() {
    return g_Window.window != nullptr && SDL_GetKeyboardFocus() == g_Window.window;
}

void Window_SetTitle(const char* title) {
    if (title != nullptr && g_Window.window != nullptr) SDL_SetWindowTitle(g_Window.window, title);
}

bool Clipboard_HasText() {
    return SDL_HasClipboardText() == SDL_TRUE;
}

std::string Clipboard_GetText() {
    if (!Clipboard_HasText()) return std::string();
    char* text = SDL_GetClipboardText();
    // The text is copied before SDL_free releases SDL's buffer; a null from SDL becomes an empty
    // string.
    std::string copy = text != nullptr ? text : "";
    SDL_free(text);
    return copy;
}

void Clipboard_SetText(const char* text) {
    SDL_SetClipboardText(text != nullptr ? text : "");
}

int32_t Window_NiceForPriority(int32_t priority) {
    for (const PriorityLevel& level : kPriorityLevels)
        if (level.priority == priority) return level.nice;
    return 0;
}

bool Window_SetPriority(int32_t priority) {
    return setpriority(PRIO_PROCESS, 0, Window_NiceForPriority(priority)) == 0;
}
