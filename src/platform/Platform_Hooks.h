// What a higher folder gives platform at run time: what the platform services call of the
// window, input and drawing layers. app/ fills every entry: Main_StartFiles (Main_Platform.cpp)
// the headless flag, pump, input clear, full screen, text drawing and command line at each load's
// first pass (and so again after a game switch); Main_Debug.cpp the modal-dialog and debugger-tag
// entries from Main_InstallProcessWiring. Empty hooks do nothing, so the services run headless
// and in tests without a window.
#pragma once

#include <string>
#include <vector>

struct PlatformHooks {
    void (*clearInput)();      // after a modal dialog: keys pressed meanwhile do not reach the game
    void (*leaveFullScreen)(); // before a dialog
    void (*pumpMessages)();    // while waiting for a started program or a dialog
    // Text in the current draw font, colour, alpha and alignment (draw_highscore).
    void (*drawText)(float x, float y, const char* text);
    float (*textWidth)(const char* text);
    // The command-line tokens, program name first (parameter_count, parameter_string).
    const std::vector<std::string>* (*parameters)();
    bool headless; // no dialog, message box or browser is shown
    // Around a modal dialog (the debugger link serves its IDE meanwhile); `tag` (may be null) is
    // the debugger tag the dialog leaves.
    void (*modalDialogBegin)(const char* tag);
    void (*modalDialogEnd)();
    // A debugger tag of the dialogs' kind (show_error's).
    void (*debuggerTag)(const char* text);
};

namespace platform_hooks_detail {
// The one table, read through Platform_Hooks() (inline: some entries are read on hot paths).
inline constinit PlatformHooks g_table{};
} // namespace platform_hooks_detail

inline const PlatformHooks& Platform_Hooks() {
    return platform_hooks_detail::g_table;
}
void Platform_SetHooks(const PlatformHooks& hooks);

void Platform_ClearInput();
// Calls the modal-dialog hooks for the scope.
class PlatformModalDialog {
public:
    explicit PlatformModalDialog(const char* tag);
    ~PlatformModalDialog();
    PlatformModalDialog(const PlatformModalDialog&) = delete;
    PlatformModalDialog& operator=(const PlatformModalDialog&) = delete;
};
void Platform_LeaveFullScreen();
void Platform_PumpMessages();
