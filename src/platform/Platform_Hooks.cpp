#include "platform/Platform_Hooks.h"

namespace {
PlatformHooks s_hooks{};
} // namespace

void Platform_SetHooks(const PlatformHooks& hooks) {
    s_hooks = hooks;
}

const PlatformHooks& Platform_Hooks() {
    return s_hooks;
}

void Platform_ClearInput() {
    if (s_hooks.clearInput != nullptr) s_hooks.clearInput();
}

PlatformModalDialog::PlatformModalDialog(const char* tag) {
    if (s_hooks.modalDialogBegin != nullptr) s_hooks.modalDialogBegin(tag);
}

PlatformModalDialog::~PlatformModalDialog() {
    if (s_hooks.modalDialogEnd != nullptr) s_hooks.modalDialogEnd();
}

void Platform_LeaveFullScreen() {
    if (s_hooks.leaveFullScreen != nullptr) s_hooks.leaveFullScreen();
}

void Platform_PumpMessages() {
    if (s_hooks.pumpMessages != nullptr) s_hooks.pumpMessages();
}
