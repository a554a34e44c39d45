#include "replay/Replay_Input.h"

#include "Game_Code.h"

#include <cmath>

namespace game {

int32_t Replay_FlagIndex(int32_t control) {
    const double timer = GlobalNumber(kGlobal_replayTimer);
    // Before the first frame (-1) the row is the frame counter itself, as it was.
    const double row = timer < 0 ? timer : std::fmod(std::trunc(timer), static_cast<double>(kReplayRows));
    return ArrayAt(static_cast<int32_t>(row), control);
}

void Replay_MarkHeld(int32_t control) {
    SetGlobalAt(kGlobal_replay, Replay_FlagIndex(control), 1);
}

} // namespace game
