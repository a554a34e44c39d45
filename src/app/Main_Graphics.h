// The start-up's window and graphics steps, on the window and device layers.
#pragma once

#include "app/Main_Services.h"

// Puts the real main window, device, frame and pump entries into the services table.
void Main_InstallGraphicsServices(RunnerServices& services);
