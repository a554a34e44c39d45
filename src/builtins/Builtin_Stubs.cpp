/*
 * Answers the push notification and win8 script functions with fixed numbers, without touching any
 * notification, tile or sharing service. Two constant tables pair script names with routines, and
 * the two functions at the end hand these tables out as lists. A call then goes straight to its
 * routine, which sets a real result and, except for the silent push getters and cancel, prints a
 * line on the debug console. The routines keep no state, so calls may come in any order.
 */
#include "builtins/Builtin_Stubs.h"

#include "core/Console_Output.h"
#include "core/Function_Table.h"
#include "core/Value_RValue.h"

namespace {

// push_local_notification: 0 and the line; its arguments are not read.
BUILTIN_ROUTINE(F_PushLocalNotification) {
    RValue_SetReal(result, 0);
    // No flag remembers an earlier call, so three calls print the line three times.
    g_DebugConsole->Output("Push notification functionality not supported on this platform\n");
}

// The notification getters and the cancel: -1, their argument not read.
BUILTIN_ROUTINE(F_PushNone) {
    RValue_SetReal(result, -1);
}

// The last three names share one routine, so a cancel gives the same silent -1 as a getter.
const BuiltinImpl kPushBuiltins[] = {
    {"push_local_notification", F_PushLocalNotification},
    {"push_get_first_local_notification", F_PushNone},
    {"push_get_next_local_notification", F_PushNone},
    {"push_cancel_local_notification", F_PushNone},
};

// Every row points to the same routine, which cannot tell which name was called. A query such as
// win8_device_touchscreen_available therefore gives 0, like the commands; a name that needs
// another answer needs its own routine.
const BuiltinImpl kWin8Builtins[] = {
    {"win8_livetile_tile_notification", Builtin_Windows8Stub},
    {"win8_livetile_tile_clear", Builtin_Windows8Stub},
    {"win8_livetile_badge_notification", Builtin_Windows8Stub},
    {"win8_livetile_badge_clear", Builtin_Windows8Stub},
    {"win8_livetile_queue_enable", Builtin_Windows8Stub},
    {"win8_appbar_enable", Builtin_Windows8Stub},
    {"win8_appbar_add_element", Builtin_Windows8Stub},
    {"win8_appbar_remove_element", Builtin_Windows8Stub},
    {"win8_share_image", Builtin_Windows8Stub},
    {"win8_share_screenshot", Builtin_Windows8Stub},
    {"win8_share_file", Builtin_Windows8Stub},
    {"win8_share_url", Builtin_Windows8Stub},
    {"win8_share_text", Builtin_Windows8Stub},
    {"win8_settingscharm_add_entry", Builtin_Windows8Stub},
    {"win8_settingscharm_add_html_entry", Builtin_Windows8Stub},
    {"win8_settingscharm_add_xaml_entry", Builtin_Windows8Stub},
    {"win8_settingscharm_set_xaml_property", Builtin_Windows8Stub},
    {"win8_settingscharm_get_xaml_property", Builtin_Windows8Stub},
    {"win8_settingscharm_remove_entry", Builtin_Windows8Stub},
    {"win8_search_enable", Builtin_Windows8Stub},
    {"win8_search_disable", Builtin_Windows8Stub},
    {"win8_search_add_suggestions", Builtin_Windows8Stub},
    {"win8_device_touchscreen_available", Builtin_Windows8Stub},
    {"win8_secondarytile_pin", Builtin_Windows8Stub},
    {"win8_secondarytile_delete", Builtin_Windows8Stub},
    {"win8_secondarytile_badge_notification", Builtin_Windows8Stub},
    {"win8_livetile_notification_begin", Builtin_Windows8Stub},
    {"win8_livetile_notification_secondary_begin", Builtin_Windows8Stub},
    {"win8_livetile_notification_expiry", Builtin_Windows8Stub},
    {"win8_livetile_notification_tag", Builtin_Windows8Stub},
    {"win8_livetile_notification_text_add", Builtin_Windows8Stub},
    {"win8_livetile_notification_image_add", Builtin_Windows8Stub},
    {"win8_livetile_notification_end", Builtin_Windows8Stub},
};

} // namespace

// Defined outside the unnamed namespace and after the table that uses it, so an included header
// has to declare it with this same signature.
BUILTIN_ROUTINE(Builtin_Windows8Stub) {
    RValue_SetReal(result, 0);
    g_DebugConsole->Output("Windows8 functionality not supported\n");
}

BuiltinImplList Win8_Builtins() {
    // The table has static storage, so its rows stay valid after this call returns.
    return MakeBuiltinImplList(kWin8Builtins);
}

BuiltinImplList Push_Builtins() {
    return MakeBuiltinImplList(kPushBuiltins);
}
