#include "physics/Physics_Failure.h"

#include "core/Error_Runtime.h"

#include <cstdio>

namespace {

PhysicsCheckHook s_hook = nullptr;
// Text the report adds after the check's own; nothing ever sets it but the installer clears it.
char s_extraText[256] = "";

} // namespace

void Physics_InstallErrorHandler() {
    s_hook = Physics_ReportError;
    s_extraText[0] = '\0';
}

void Physics_ReportError(bool condition, const char* text) {
    if (condition) return;
    char message[1024];
    std::snprintf(message, sizeof message, "%s %s", text != nullptr ? text : "", s_extraText);
    Error_ReportRuntime(message, false);
}

PhysicsCheckHook Physics_SetCheckHook(PhysicsCheckHook hook) {
    const PhysicsCheckHook previous = s_hook;
    s_hook = hook;
    return previous;
}

void Physics_CheckFailed(const char* text) {
    if (s_hook != nullptr) s_hook(false, text);
}
