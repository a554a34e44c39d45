// The platform's built-in constants and its os_ and browser_ variables.
#include "platform/Platform_Query.h"

#include "core/Constant_Table.h"
#include "core/Variable_BuiltIn.h"

namespace {

// version1Only marks the rows left out in version-2 mode; in the table only os_psp has it.
struct PlatformConstant {
    const char* name;
    double value;
    bool version1Only; // os_psp
};

// Rows are registered in this order, and several names share a value (os_win32 and os_windows are
// 0; device_tablet equals device_ios_ipad). Each os_llvm_ value is 65536 plus its os_ counterpart,
// e.g. os_llvm_linux 65542 = 65536 + 6.
const PlatformConstant kConstants[] = {
    {"os_unknown", -1, false},
    {"os_win32", 0, false},
    {"os_windows", 0, false},
    {"os_macosx", 1, false},
    {"os_psp", 2, true},
    {"os_ios", 3, false},
    {"os_android", 4, false},
    {"os_symbian", 5, false},
    {"os_linux", 6, false},
    {"os_winphone", 7, false},
    {"os_tizen", 8, false},
    {"os_win8native", 9, false},
    {"os_wiiu", 10, false},
    {"os_3ds", 11, false},
    {"os_psvita", 12, false},
    {"os_bb10", 13, false},
    {"os_ps4", 14, false},
    {"os_xboxone", 15, false},
    {"os_ps3", 16, false},
    {"os_xbox360", 17, false},
    {"os_uwp", 18, false},
    {"os_amazon", 19, false},
    {"os_llvm_win32", 65536, false},
    {"os_llvm_macosx", 65537, false},
    {"os_llvm_psp", 65538, false},
    {"os_llvm_ios", 65539, false},
    {"os_llvm_android", 65540, false},
    {"os_llvm_symbian", 65541, false},
    {"os_llvm_linux", 65542, false},
    {"os_llvm_winphone", 65543, false},
    {"device_ios_unknown", -1, false},
    {"device_ios_iphone", 0, false},
    {"device_ios_iphone_retina", 1, false},
    {"device_ios_ipad", 2, false},
    {"device_ios_ipad_retina", 3, false},
    {"device_ios_iphone5", 4, false},
    {"device_emulator", 256, false},
    {"device_tablet", 2, false},
    {"browser_not_a_browser", -1, false},
    {"browser_unknown", 0, false},
    {"browser_ie", 1, false},
    {"browser_firefox", 2, false},
    {"browser_chrome", 3, false},
    {"browser_safari", 4, false},
    {"browser_safari_mobile", 5, false},
    {"browser_opera", 6, false},
    {"browser_android_default", 7, false},
    {"browser_windows_store", 8, false},
    {"browser_tizen", 9, false},
    {"browser_ie_mobile", 10, false},
    {"of_challenge_win", 0, false},
    {"of_challenge_lose", 1, false},
    {"of_challenge_tie", 2, false},
    {"leaderboard_type_number", 0, false},
    {"leaderboard_type_time_mins_secs", 1, false},
    {"achievement_our_info", 1002, false},
    {"achievement_friends_info", 1003, false},
    {"achievement_leaderboard_info", 1004, false},
    {"achievement_achievement_info", 1005, false},
    {"achievement_pic_loaded", 1006, false},
    {"achievement_challenge_completed", 1007, false},
    {"achievement_challenge_completed_by_remote", 1008, false},
    {"achievement_challenge_received", 1009, false},
    {"achievement_challenge_list_received", 1010, false},
    {"achievement_challenge_launched", 1011, false},
    {"achievement_filter_all_players", 0, false},
    {"achievement_filter_friends_only", 1, false},
    {"achievement_filter_favorites_only", 2, false},
    {"achievement_filter_friends_alt", 3, false},
    {"achievement_type_achievement_challenge", 0, false},
    {"achievement_type_achievement_score", 1, false},
    {"asset_unknown", -1, false},
    {"asset_object", 0, false},
    {"asset_sprite", 1, false},
    {"asset_sound", 2, false},
    {"asset_room", 3, false},
    {"asset_background", 4, false},
    {"asset_path", 5, false},
    {"asset_script", 6, false},
    {"asset_font", 7, false},
    {"asset_timeline", 8, false},
    {"ds_type_map", 1, false},
    {"ds_type_list", 2, false},
    {"ds_type_stack", 3, false},
    {"ds_type_queue", 4, false},
    {"ds_type_grid", 5, false},
    {"ds_type_priority", 6, false},
    {"fb_login_default", 0, false},
    {"fb_login_fallback_to_webview", 1, false},
    {"fb_login_no_fallback_to_webview", 2, false},
    {"fb_login_forcing_webview", 3, false},
    {"fb_login_use_system_account", 4, false},
    {"fb_login_forcing_safari", 5, false},
};

// Turns any function returning double into the built-in getter's shape. The object and index
// arguments are ignored, the function is called afresh on every read, and the read always
// succeeds. Each template argument yields its own function, so each variable gets a distinct
// getter.
template <double (*Value)()>
bool GetNumber(ZOObjectBase*, int32_t, RValue& out) {
    RValue_SetReal(out, Value());
    return true;
}

// These wrappers exist because GetNumber takes only functions returning double; Platform_GetOSType
// returns int32_t. Platform_OSVersion already returns double and is used directly below.
double OSType() {
    return Platform_GetOSType();
}
double OSDevice() {
    return PLATFORM_DEVICE_NONE;
}
double OSBrowser() {
    return PLATFORM_NOT_A_BROWSER;
}
double BrowserWidth() {
    return Platform_GetWindowWidth();
}
// browser_width and browser_height report the back-buffer size, since Platform_GetWindowWidth and
// Platform_GetWindowHeight read it.
double BrowserHeight() {
    return Platform_GetWindowHeight();
}

} // namespace

void Platform_DefineOSConstants(bool version2Mode) {
    for (const PlatformConstant& constant : kConstants) {
        // In version-2 mode only os_psp is skipped; os_llvm_psp is still defined.
        if (constant.version1Only && version2Mode) continue;
        Code_Constant_AddReal(constant.name, constant.value);
    }
}

void Platform_DefineOSVariables() {
    Variable_BuiltIn_Add("os_type", GetNumber<OSType>, nullptr);
    Variable_BuiltIn_Add("os_device", GetNumber<OSDevice>, nullptr);
    // Each read of os_version calls uname again; nothing is cached.
    Variable_BuiltIn_Add("os_version", GetNumber<Platform_OSVersion>, nullptr);
    Variable_BuiltIn_Add("os_browser", GetNumber<OSBrowser>, nullptr);
    Variable_BuiltIn_Add("browser_width", GetNumber<BrowserWidth>, nullptr);
    Variable_BuiltIn_Add("browser_height", GetNumber<BrowserHeight>, nullptr);
}
