// The input module's life cycle and its place in the step: IO_Init once the window and the
// graphics exist, IO_Update first in every step, IO_Shutdown at the end of the run; and the
// window procedure's reports (IWindowInput) turned into the handlers of Input_State.h.
#pragma once

#include <string>

struct IOSettings {
    bool record = false;   // "-record"
    bool playback = false; // "-playback" (wins over "-record")
    std::string inputFile; // the file of either
    bool noDirectInput = false;
};

// Clears the step's pointer table and the input state, sets the key map to the identity, opens
// the record or playback file and makes sure the virtual-button table exists (keeping buttons
// already read from options.ini).
void IO_Init(const IOSettings& settings);
// Shuts the gamepads down, closes the record file and frees the virtual-button table.
void IO_Shutdown();
// Start of every step: the one-step flags cleared; then either the next playback record, or
// the window's input merged, the gamepads polled and the virtual buttons evaluated; then, when
// recording, the state written as the next record.
void IO_Update();

// The window procedure's reports go to the input handlers from now on.
void IO_InstallWindowInput();
void IO_RemoveWindowInput();
// What a device change rescans: the system joysticks, the controllers and (without
// "-nodirectinput") the joysticks of the pad pool.
void IO_DevicesChanged();
