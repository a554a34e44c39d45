// The splash built-ins keep the settings of a full-window splash (video, image or text) and hand
// each show request to a back end. This platform has none that shows anything: each back end
// answers 1 (shown), so no error is reported.
#include "builtins/Builtin_HighScore.h"

#include "core/Error_Runtime.h"
#include "core/Function_Args.h"
#include "core/Function_Table.h"
#include "platform/Platform_Hooks.h"

namespace {

// Setters write into one shared settings object that lasts between calls, and show requests go to
// a back-end function whose answer passes through Finish. The splash_show_ routines leave the
// settings as the setters left them, while the show_ routines first overwrite the full-screen and
// main flags, and show_text also the colour. Splash_CreateForm puts everything back to defaults,
// and Splash_Settings gives other code the same live object.
SplashSettings s_splash;

// Success is exactly 1 for all three back ends, because Finish and Splash_ShowVideo compare with
// 1; any other number, even a nonzero one, counts as a failure.
int Splash_PlayVideo(const char*, bool) {
    return 1;
}
int Splash_ShowImage(const char*, int32_t) {
    return 1;
}
int Splash_ShowText(const char*, int32_t) {
    return 1;
}

BUILTIN_ROUTINE(F_SplashSetCaption) {
    RValue_SetReal(result, 0);
    if (argc < 1) return;
    const char* text = ZOGetString(args, 0);
    // The flag keeps a null text apart from an empty one: null stores "" with hasCaption false,
    // while "" passed by the script stores "" with hasCaption true.
    s_splash.hasCaption = text != nullptr;
    s_splash.caption = text != nullptr ? text : "";
}

// The flag setters differ only in the field they set.
template <bool SplashSettings::*Field>
BUILTIN_ROUTINE(F_SplashSetFlag) {
    RValue_SetReal(result, 0);
    // Field is a template argument, so each flag in the table gets its own routine with the member
    // fixed at compile time.
    if (argc >= 1) s_splash.*Field = ZOGetBool(args, 0);
}

BUILTIN_ROUTINE(F_SplashSetSize) {
    RValue_SetReal(result, 0);
    // Both sizes are needed; a call with one argument changes neither.
    if (argc < 2) return;
    s_splash.width = ZOGetInt32(args, 0);
    s_splash.height = ZOGetInt32(args, 1);
}

BUILTIN_ROUTINE(F_SplashSetColor) {
    RValue_SetReal(result, 0);
    if (argc >= 1) s_splash.colour = ZOGetUint32(args, 0);
}

BUILTIN_ROUTINE(F_SplashSetScale) {
    RValue_SetReal(result, 0);
    if (argc >= 1) s_splash.scale = ZOGetReal(args, 0);
}

// A back end's answer other than 1 is a non-fatal error; the input is cleared either way.
void Finish(int answer, const char* message) {
    if (answer != 1) Error_ReportRuntime(message, false);
    Platform_ClearInput();
}

// These messages are shared by the splash_show_ and show_ forms, so both report a failure in the
// same words.
constexpr const char kVideoMissing[] = "Video file not found (or name too long).";
constexpr const char kImageMissing[] = "Image file not found.";
constexpr const char kTextMissing[] = "Text file not found.";

BUILTIN_ROUTINE(F_SplashShowVideo) {
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    Finish(Splash_PlayVideo(ZOGetString(args, 0), ZOGetBool(args, 1)), kVideoMissing);
}

BUILTIN_ROUTINE(F_SplashShowImage) {
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    Finish(Splash_ShowImage(ZOGetString(args, 0), ZOGetInt32(args, 1)), kImageMissing);
}

BUILTIN_ROUTINE(F_SplashShowText) {
    RValue_SetReal(result, 0);
    if (argc < 2) return;
    Finish(Splash_ShowText(ZOGetString(args, 0), ZOGetInt32(args, 1)), kTextMissing);
}

// Keeps the two flags opposite. The setters splash_set_fullscreen and splash_set_main each write
// one flag alone, so this relation holds only until one of them is called.
void SetFullScreen(bool fullScreen) {
    s_splash.fullScreen = fullScreen;
    s_splash.main = !fullScreen;
}

BUILTIN_ROUTINE(F_ShowImage) {
    RValue_SetReal(result, 0);
    if (argc < 3) return;
    SetFullScreen(ZOGetBool(args, 1));
    Finish(Splash_ShowImage(ZOGetString(args, 0), ZOGetInt32(args, 2)), kImageMissing);
}

BUILTIN_ROUTINE(F_ShowVideo) {
    RValue_SetReal(result, 0);
    if (argc < 3) return;
    // Goes through the public function, which sets the window flags itself; its bool is turned
    // back into the 1 or 0 that Finish expects.
    Finish(Splash_ShowVideo(ZOGetString(args, 0), ZOGetBool(args, 1), ZOGetBool(args, 2)) ? 1 : 0, kVideoMissing);
}

BUILTIN_ROUTINE(F_ShowText) {
    RValue_SetReal(result, 0);
    if (argc < 4) return;
    SetFullScreen(ZOGetBool(args, 1));
    // The colour stays in the shared settings after the call, just as if splash_set_color had set
    // it.
    s_splash.colour = ZOGetUint32(args, 2);
    Finish(Splash_ShowText(ZOGetString(args, 0), ZOGetInt32(args, 3)), kTextMissing);
}

const BuiltinImpl kSplashBuiltins[] = {
    {"splash_set_caption", F_SplashSetCaption},
    {"splash_set_fullscreen", F_SplashSetFlag<&SplashSettings::fullScreen>},
    {"splash_set_size", F_SplashSetSize},
    {"splash_set_adapt", F_SplashSetFlag<&SplashSettings::adapt>},
    {"splash_set_border", F_SplashSetFlag<&SplashSettings::border>},
    {"splash_set_top", F_SplashSetFlag<&SplashSettings::top>},
    {"splash_set_color", F_SplashSetColor},
    {"splash_set_main", F_SplashSetFlag<&SplashSettings::main>},
    {"splash_set_scale", F_SplashSetScale},
    {"splash_set_cursor", F_SplashSetFlag<&SplashSettings::cursor>},
    {"splash_set_interrupt", F_SplashSetFlag<&SplashSettings::interrupt>},
    {"splash_set_stop_key", F_SplashSetFlag<&SplashSettings::stopKey>},
    {"splash_set_stop_mouse", F_SplashSetFlag<&SplashSettings::stopMouse>},
    {"splash_show_video", F_SplashShowVideo},
    {"splash_show_image", F_SplashShowImage},
    {"splash_show_text", F_SplashShowText},
    {"show_image", F_ShowImage},
    {"show_video", F_ShowVideo},
    {"show_text", F_ShowText},
};

} // namespace

// Gives success as a bool and neither reports an error nor clears the input; those steps belong to
// Finish, which the built-in adds around this call.
bool Splash_ShowVideo(const char* file, bool fullScreen, bool loop) {
    SetFullScreen(fullScreen);
    return Splash_PlayVideo(file, loop) == 1;
}

void Splash_CreateForm() {
    // Assigns into the existing object, so references handed out by Splash_Settings stay valid and
    // see the defaults.
    s_splash = SplashSettings{};
}

SplashSettings& Splash_Settings() {
    return s_splash;
}

BuiltinImplList Splash_Builtins() {
    return MakeBuiltinImplList(kSplashBuiltins);
}
