// The platform family and the extensions in the program: the platform's constants and os_
// variables, its per-step service after the input update, the script-call queue at the start of
// the asynchronous stage, the pause notice, GUI size and screen density for the input layer, the
// extension packages' prepare step, init and final functions, look-up and calls, "-ext", what the
// platform built-ins reach of the program, and the achievement cache written at shutdown.
#pragma once

#include "app/Main_Services.h"

// The table's entries: the game data's free with the extensions; the platform built-ins'
// shutdown step.
void Main_InstallPlatformServices(RunnerServices& services);
// The step, run, input, variable, constant, extension, message-box and program hooks, installed
// once for the process (after the input layer's own hooks).
void Main_InstallPlatformHooks();

// A message box with OK under `caption`, or under the game's display name (show_message's
// caption) when it is null, shown once a full-screen game has left full screen: false when no
// box could be shown (no display, a headless run).
bool Main_ShowMessage(const char* caption, const char* text);
