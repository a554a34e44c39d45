// Where the flags of the frame being recorded live in the global `replay`: row `replayTimer`,
// column = the control (0 left, 1 right, 2 up, 3 down, 4 shot, 5 bomb, 6 focus, 7 skip).
//
// A two-dimensional index travels as row * 32000 + column in 32 bits, which cannot name rows
// past 67108 (about 18 minutes of play). Only the current frame's row is ever read back, so the
// rows are used in turn modulo 65536: the first 65536 frames keep their own rows, later frames
// reuse the rows from the start, and no index overflows however long a run lasts. Objects that
// record a held control write 1 at Replay_FlagIndex(control).
#pragma once

#include <cstdint>

namespace game {

constexpr int32_t kReplayRows = 65536;

// The packed index of the current frame's entry for `control`.
int32_t Replay_FlagIndex(int32_t control);
// Marks `control` held in the frame being recorded.
void Replay_MarkHeld(int32_t control);

} // namespace game
