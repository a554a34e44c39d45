// The platform family and the extensions in the program: the platform's constants and os_
// variables, its per-step service after the input update, the script-call queue at the start of
// the asynchronous stage, the pause notice, GUI size and screen density for the input layer, the
// extension packages' prepare step, init and final functions, look-up and calls, "-ext", what the
// platform built-ins reach of the program, and the achievement cache written at shutdown.
#pragma once

#include "app/Main_Services.h"

void Main_InstallPlatformFamily(RunnerServices& services);
