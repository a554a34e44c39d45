// The action library's services in the program: the drawing, sound, CD, dialog, window,
// high-score, mouse and resource-replacement back ends the action_* built-ins reach.
#pragma once

// Installs the services, once for the process.
void Main_InstallActionServices();
