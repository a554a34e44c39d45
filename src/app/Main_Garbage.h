// The garbage pass of script-object mode in the running program: the step's first stage (and
// the game's end) runs it, with the current room's instances and the data-structure containers
// as its roots besides the global object.
#pragma once

void Main_InstallGarbagePass();
