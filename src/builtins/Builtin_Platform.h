// The platform family's built-ins (the "Ruvo" family: virtual keys and device mouse queries,
// achievements, cloud saving, advertising, OS and device queries, the GUI size, a social
// network, analytics, phone tiles, console platforms and video, digests, the application
// surface, game switching, the release mode and the extension stubs) and the window, clipboard,
// priority and external library built-ins of the Misc family, as {name, function} lists.
//
// Most services of the platform family have no back end on this system: their built-ins read
// and check their arguments and give fixed results. The URL names of the family are the URL
// layer's (Url_Builtins).
//
// A call with fewer arguments than a built-in reads leaves its default result without reading
// past the arguments.
#pragma once

#include "core/Function_Table.h"

#include <cstdint>

// Virtual keys, per-device mouse, tilt and keypad, the display density and GUI size, the OS
// queries, focus and pause (and their Ruvo_ aliases).
BuiltinImplList PlatformDevice_Builtins();
// Achievements and leaderboards, cloud saving, advertising and shop, the social network, the
// extension stubs, and the console-platform and video names (all one stub giving -1).
BuiltinImplList PlatformService_Builtins();
// base64, MD5 and SHA-1, the application surface, the release mode, game switching, analytics
// and the phone tiles.
BuiltinImplList PlatformApp_Builtins();
// set_program_priority, set_application_title, the clipboard, window_handle, window_device.
BuiltinImplList Window_Builtins();
// external_define*, external_call*, external_free.
BuiltinImplList External_Builtins();

// What the platform built-ins reach of the main program, installed by it: game switching,
// whether this is a later pass of the restart loop, the release mode and the launch arguments.
// Null entries do nothing (and answer false and "").
struct PlatformProgramServices {
    void (*requestGameSwitch)(const char* game, const char* saveFolder);
    bool (*isRestarted)();
    void (*setReleaseMode)(bool checked);
    const char* (*launchArguments)();
};

// The result map of a finished cloud request: {"id", "errorString", "resultString", "status",
// "description"}; a negative status puts the text under "errorString", status 0 the first text
// of the data under "description" and the text after it under "resultString", a positive status
// the text under "resultString"; keys without a text hold 0. Gives the event subtype, 67.
struct CloudRequest {
    int32_t id = 0;
    int32_t status = 0;
    const char* data = nullptr; // `length` bytes, may hold a zero byte between two texts
    int32_t length = 0;
};
int32_t Cloud_MakeResultMap(const CloudRequest& request, int32_t* mapId);
