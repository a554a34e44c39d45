// The window, clipboard and priority built-ins of the Misc family (Platform_QueryWindow.h does
// the work): the program's priority, the window title, the clipboard text, and the window and
// device handles as pointer values that scripts can only hand on to libraries.
#include "builtins/Builtin_Platform.h"

#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "gfx/GR_Display.h"
#include "gfx/Window_Main.h"
#include "platform/Platform_QueryWindow.h"

namespace {

// The system may refuse a raised priority; the result is 0 all the same.
BUILTIN_ROUTINE(F_SetProgramPriority) {
    RValue_SetReal(result, 0);
    if (argc >= 1) Window_SetPriority(ZOGetInt32(args, 0));
}

BUILTIN_ROUTINE(F_SetApplicationTitle) {
    RValue_SetReal(result, 0);
    if (argc >= 1) Window_SetTitle(ZOGetString(args, 0));
}

BUILTIN_ROUTINE(F_ClipboardHasText) {
    RValue_SetReal(result, Clipboard_HasText() ? 1 : 0);
}

BUILTIN_ROUTINE(F_ClipboardGetText) {
    RValue_SetString(result, Clipboard_GetText().c_str());
}

// A value that is not a text does nothing.
BUILTIN_ROUTINE(F_ClipboardSetText) {
    RValue_SetReal(result, 0);
    if (argc >= 1 && is_string(args[0])) Clipboard_SetText(RValue_GetText(args[0]));
}

BUILTIN_ROUTINE(F_WindowHandle) {
    RValue_Free(result);
    result = make_ptr(g_Window.window);
}

BUILTIN_ROUTINE(F_WindowDevice) {
    RValue_Free(result);
    result = make_ptr(g_Display.device);
}

const BuiltinImpl kWindowBuiltins[] = {
    {"set_program_priority", F_SetProgramPriority},
    {"set_application_title", F_SetApplicationTitle},
    {"clipboard_has_text", F_ClipboardHasText},
    {"clipboard_get_text", F_ClipboardGetText},
    {"clipboard_set_text", F_ClipboardSetText},
    {"window_handle", F_WindowHandle},
    {"window_device", F_WindowDevice},
};

} // namespace

BuiltinImplList Window_Builtins() {
    return MakeBuiltinImplList(kWindowBuiltins);
}
