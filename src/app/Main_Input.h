// The input services as the main program uses them: IO_Init with the gamepads started once the
// window exists, the input stages of the step, the frame's input services, the keyboard and
// mouse variables, the window procedure's reports, options.ini's virtual buttons and the input
// shut down when the run finishes.
#pragma once

#include "app/Main_Services.h"

void Main_InstallInputServices(RunnerServices& services);
