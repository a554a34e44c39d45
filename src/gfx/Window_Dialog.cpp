/*
 * Reports an error in an SDL message box when an environment variable names a display or video
 * driver, and on stderr otherwise. The result is true only when the box was shown and Ignore was
 * not chosen; no display, or a box that fails to open, gives false.
 */
#include "gfx/Window_Dialog.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool EnvironmentNames(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

void WriteOnStderr(const char* text) {
    std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
    std::fflush(stderr);
}

enum DialogButton : int { kAbort = 1, kIgnore = 2 };

} // namespace

bool Window_DialogHasDisplay() {
    return EnvironmentNames("DISPLAY") || EnvironmentNames("WAYLAND_DISPLAY") ||
           EnvironmentNames("SDL_VIDEODRIVER");
}

bool Window_ShowErrorDialog(const char* text, bool ignoreAllowed) {
    if (!Window_DialogHasDisplay()) {
        WriteOnStderr(text);
        return false;
    }
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAbort, "Abort"},
        {0, kIgnore, "Ignore"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.window = nullptr;
    box.title = "Error";
    box.message = text != nullptr ? text : "";
    // With one button only Abort is shown, and Enter and Escape both pick it.
    box.numbuttons = ignoreAllowed ? 2 : 1;
    box.buttons = buttons;
    int chosen = kAbort;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        WriteOnStderr(text);
        return false;
    }
    return chosen != kIgnore;
}
