// The runtime error dialog: an SDL message box with Abort (and Ignore when the error allows
// going on). Without a display the text goes to stderr instead.
#pragma once

// True when a message box can be shown: a display is named in the environment (X11 or Wayland)
// or SDL's video driver is chosen explicitly.
bool Window_DialogHasDisplay();

// Shows `text` (the error report's dialog text) and waits for the player; true when Abort was
// chosen. With no display, or when the box cannot be shown, writes the text on stderr and
// answers false (nobody chose Abort).
bool Window_ShowErrorDialog(const char* text, bool ignoreAllowed);
