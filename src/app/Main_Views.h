// Start-up wiring of the views, cameras, application surface and the room drawing pass: the
// frame's drawing stage, the view variables, the room's window size and the camera hooks of
// the run, the surfaces and the window-to-room mapping.
#pragma once

void Main_InstallViewHooks();
