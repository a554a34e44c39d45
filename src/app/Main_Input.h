// The input services as the main program uses them: IO_Init with the gamepads started once the
// window exists, the input stages of the step, the frame's input services, the keyboard and
// mouse variables, the window procedure's reports, options.ini's virtual buttons and the input
// shut down when the run finishes.
#pragma once

#include "app/Main_Services.h"

// Reading the game also reads options.ini: it is cleared before (a restart never rereads an
// old one) and its virtual buttons are read into a new table after.
void Main_ClearOptionsIni();
void Main_ReadVirtualButtons();
// IO_Init: the pointer tables, the gamepads (once the window exists), the event stages and the
// window's input reports; the end of a run removes them again.
void Main_InputInit();
void Main_InputFinishRun();
// The step's input stages, the frame's input services and the keyboard and mouse variables.
void Main_InstallInputHooks();
