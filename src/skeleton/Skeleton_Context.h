// What the skeleton code takes from the running game: the current skeleton instance (the game
// instance being drawn or tested, whose Animation Event key events raise) and the game speed that
// turns seconds into frames; and the truncation of game numbers into frame and colour indices.
#pragma once

#include <cstdint>

class CInstance;

// The current skeleton instance: the one a collision test published while it runs, else the one
// draw_self draws, else the one the room drawing pass draws; null outside those.
CInstance* SkeletonContext_CurrentInstance();
// Publishes an instance while a collision test poses its skeleton; restores the one before.
class SkeletonCurrentInstanceScope {
public:
    explicit SkeletonCurrentInstanceScope(CInstance* instance);
    ~SkeletonCurrentInstanceScope();
    SkeletonCurrentInstanceScope(const SkeletonCurrentInstanceScope&) = delete;
    SkeletonCurrentInstanceScope& operator=(const SkeletonCurrentInstanceScope&) = delete;

private:
    CInstance* previous_;
};

// Frames per second: in version-2 mode the game timer's rate, truncated; else the current room's
// speed, 30 without a room.
int32_t SkeletonContext_GameSpeed();

// Truncation toward zero held in the int range (NaN gives 0).
int32_t SkeletonContext_Truncate(double value);
