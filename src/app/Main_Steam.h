// The program's wiring of the Steam binding.
#pragma once

// The binding finds the executable's folder through the program, and the step runs the Steam
// tick right after the network processing.
void Main_InstallSteamHooks();
