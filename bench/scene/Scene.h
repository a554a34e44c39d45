// The bullet scene's fixed numbers, shared by its description (the atlas regions become sprites)
// and its compiled code.
#pragma once

#include <cstdint>

namespace scene {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kPlayerX = 320, kPlayerY = 416;
constexpr int kFrames = 660; // frames 0..59 warm up, 60..659 are recorded
constexpr int kWarmUp = 60;
constexpr uint32_t kSeed = 0x12345678u;

// The bullet types, bullet i being type i % 3: sprite, hit half-sizes.
struct BulletType {
    const char* sprite;
    double half_width, half_height;
};
constexpr BulletType kTypes[3] = {{"spr_circle16", 6, 6}, {"spr_circle32", 13, 13}, {"spr_rice", 3, 7}};

// The number of bullets: set by the process entry from "-n <N>" or the environment's SCENE_N.
int BulletCount();
void SetBulletCount(int count);

} // namespace scene
