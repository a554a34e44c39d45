// Colour numbers of the game (blue-green-red, red in the low byte), as the runner's colour
// constants and make_colour_rgb give them.
#pragma once

#include <cstdint>

namespace game {

constexpr int32_t Rgb(int32_t red, int32_t green, int32_t blue) {
    return red + green * 256 + blue * 65536;
}

constexpr int32_t kColourWhite = 16777215;
constexpr int32_t kColourBlack = 0;
constexpr int32_t kColourRed = 255;
constexpr int32_t kColourYellow = 65535;
constexpr int32_t kColourLime = 65280;
constexpr int32_t kColourGreen = 32768;
constexpr int32_t kColourAqua = 16776960;
constexpr int32_t kColourBlue = 16711680;
constexpr int32_t kColourPurple = 8388736;
constexpr int32_t kColourOrange = 4235519;

} // namespace game
