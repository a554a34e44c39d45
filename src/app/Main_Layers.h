// Room layers and the cameras of version-2 rooms in the program: the layer system's hooks in the
// room records, the running room, the instance variables, the step, the saved game and the
// particle systems, and the version-2 mode the game file's header sets.
#pragma once

// Installs every hook through which the rest of the runner reaches the layer system and the
// cameras of room views.
void Main_InstallLayerHooks();
// Version-2 mode of the loaded header (major version 2 or more): rooms hold their instances on
// layers and each view draws through a camera.
void Main_SetVersion2Mode(bool on);
