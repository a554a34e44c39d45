// Where the main player's controls come from: the keyboard, gamepad 0 or the replay being played
// back, and how the live controls are written into the replay being recorded.
//
// The nine controls are the elements of the global `control`: 0 left, 1 right, 2 up, 3 down,
// 4 shot, 5 bomb, 6 focus, 7 skip, 8 pause. Each holds a key code, which also serves as the
// gamepad button code. In gamepad mode (`controller` 1) a control whose code is a keyboard code
// (anything but a gamepad constant gp_face1..gp_padr) asks the pad's standard layout instead:
// the d-pad and the left stick move, the south button shoots, the east button bombs, the right
// shoulder focuses, start pauses and the west button skips. In keyboard mode the pad is asked
// with the code as it is, which for the default keyboard codes reads nothing.
#pragma once

#include "Game_Code.h"

#include <cstdint>

namespace game {

enum PlayerControl : int32_t {
    kControlLeft = 0,
    kControlRight = 1,
    kControlUp = 2,
    kControlDown = 3,
    kControlShot = 4,
    kControlBomb = 5,
    kControlFocus = 6,
    kControlSkip = 7,
    kControlPause = 8,
};

// Where a step reads its controls.
enum class InputSource {
    Keyboard, // live, `controller` 0
    Gamepad,  // live, `controller` 1
    Replay,   // `mode` "read": the flags of `repCurrent`
    None,     // live with any other `controller`: directions and focus never held
};

// `mode` is the text "read" (a replay plays) / the text "write" (live play, recorded).
bool Input_ReplayPlaying();
bool Input_LiveRecording();

// The live device that moves the player: by `controller` (0 keyboard, 1 gamepad, else none).
InputSource Input_LiveSource();
// The source that the focus state, the lean and the movement read this step: the replay while
// one plays, else the live device. The orbs, the shot patterns, the movement and the drawing
// all take focus from here, so that a replay recorded with either device plays back the same.
InputSource Input_StepSource();

// The button code gamepad 0 is asked for control k.
int32_t Input_PadButton(int32_t control);
// Control k on the keyboard / on gamepad 0 (in gamepad mode directions also answer to the
// left stick).
bool Input_KeyHeld(int32_t control);
bool Input_PadHeld(CInstance* self, CInstance* other, int32_t control);
bool Input_PadPressed(CInstance* self, CInstance* other, int32_t control);

// Control k held under the source. Shot and bomb in live play answer to the keyboard and to
// gamepad 0 together, whatever `controller` says.
bool Input_Held(CInstance* self, CInstance* other, InputSource source, int32_t control);

// Focus held this step (Input_StepSource).
bool Input_FocusHeld(CInstance* self, CInstance* other);

// Marks control k in row `replayTimer` of `replay` (live play only). A row that cannot be
// addressed (negative, or past the rows an element index can reach) is not written.
void Input_Record(int32_t control);

} // namespace game
