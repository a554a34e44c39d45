/*
 * Calls entries of the shared hook table only when they are set, so callers need no null checks of
 * their own.
 */
#include "platform/Platform_Hooks.h"

// Replaces the whole table, so an entry left null here also clears one set earlier.
void Platform_SetHooks(const PlatformHooks& hooks) {
    platform_hooks_detail::g_table = hooks;
}

void Platform_ClearInput() {
    if (Platform_Hooks().clearInput != nullptr) Platform_Hooks().clearInput();
}

PlatformModalDialog::PlatformModalDialog(const char* tag) {
    if (Platform_Hooks().modalDialogBegin != nullptr) Platform_Hooks().modalDialogBegin(tag);
}

PlatformModalDialog::~PlatformModalDialog() {
    if (Platform_Hooks().modalDialogEnd != nullptr) Platform_Hooks().modalDialogEnd();
}

void Platform_LeaveFullScreen() {
    if (Platform_Hooks().leaveFullScreen != nullptr) Platform_Hooks().leaveFullScreen();
}

void Platform_PumpMessages() {
    if (Platform_Hooks().pumpMessages != nullptr) Platform_Hooks().pumpMessages();
}
