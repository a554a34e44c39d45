// What the sprite copy test game and its end-to-end test agree on: the room, the game file's
// sprites, the copies the game makes and where it draws each of their frames.
#pragma once

#include <cstdint>

namespace sprite_copy_game {

inline constexpr int32_t kRoomWidth = 64, kRoomHeight = 56;
// Every frame is 8 x 8; the room's colour shows around and through them.
inline constexpr int32_t kFrameSize = 8;
inline constexpr uint32_t kRoomColour = 0x202020;

// The game file's sprites: spr_page (two frames on the texture page, the second trimmed) and
// spr_half (one frame the page holds at half its size).
inline constexpr int32_t kPageSprite = 0, kHalfSprite = 1;
// The run-time sprite's image in the game folder: two frames side by side, 16 x 8.
inline constexpr const char* kStripFile = "strip.png";

// The sprites the game draws.
enum Drawn : int32_t {
    kStrip,         // the run-time sprite, after a copy of it was deleted
    kStripCopy,     // sprite_duplicate of a run-time sprite, which was then deleted
    kStripAssigned, // sprite_assign of that run-time sprite
    kPageCopy,      // sprite_duplicate of spr_page (deleted afterwards), with the strip merged in
    kPageAssigned,  // sprite_assign of spr_page; merging into it is refused
    kHalf,          // spr_half, after a copy of it was deleted
    kHalfCopy,      // sprite_duplicate of spr_half
    kDrawnCount
};

// Where each frame goes: top-left corners (the sprites' origins are 0, 0).
struct Cell {
    Drawn sprite;
    int32_t frame, x, y;
};
inline constexpr Cell kCells[] = {
    {kStrip, 0, 2, 2},          {kStrip, 1, 14, 2},          {kStripCopy, 0, 26, 2},     {kStripCopy, 1, 38, 2},
    {kStripAssigned, 0, 2, 14}, {kStripAssigned, 1, 14, 14}, {kPageAssigned, 0, 26, 14}, {kPageAssigned, 1, 38, 14},
    {kPageCopy, 0, 2, 26},      {kPageCopy, 1, 14, 26},      {kPageCopy, 2, 26, 26},     {kPageCopy, 3, 38, 26},
    {kHalf, 0, 2, 38},          {kHalfCopy, 0, 14, 38},
};

} // namespace sprite_copy_game
