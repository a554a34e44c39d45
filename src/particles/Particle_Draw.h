// Drawing particle systems, and the depth queries through which the room drawing pass merges
// the automatically drawn systems into its depth order (rooms without layers).
//
// A particle is drawn with its type's sprite when that names an existing sprite, else with its
// shape: the game file's embedded image for that shape when there is one, else the shape's
// texture, as a quad of six vertices in the batch. A particle that cannot be drawn (life 0 or
// less, a sprite without frames, a shape outside 0..13, a missing type) is passed over; the rest
// of its system is still drawn. Drawing ends with normal blending.
#pragma once

#include <cstdint>

// Draws an existing system: oldest first with old to new set (the newest end up on top), else
// newest first.
void ParticleSystem_Draw(int32_t system);
// Draws particles from, from + step, ... until the index equals `to`.
void ParticleSystem_DrawRange(int32_t system, int32_t from, int32_t to, int32_t step);
// The layer pass's call for a particle-system element.
void ParticleSystem_DrawIfAutomatic(int32_t system);

// No automatically drawn system: the depth queries answer this (-1e9); any answer at or below
// PARTICLE_DEPTH_EXHAUSTED ends the merge.
constexpr float PARTICLE_NO_DEPTH = -1000000000.0f;
constexpr float PARTICLE_DEPTH_EXHAUSTED = -100000000.0f;
// The greatest depth among the existing systems with automatic draw on.
float ParticleSystem_MaxDepth();
// The greatest such depth strictly below `depth`.
float ParticleSystem_NextDepthBelow(float depth);
// Draws, in index order, every such system whose depth is within 0.01 of `depth`.
void ParticleSystem_DrawAtDepth(float depth);

// The particle side of the room drawing pass's depth merge: the depths of the automatically
// drawn systems from the greatest down. The pass asks for the systems deeper than each instance
// before drawing that instance (an instance is drawn before systems of its own depth), and for
// the rest at the end. Each depth drawn sets the 2D drawing depth (limited to 11000) first.
class ParticleDepthMerge {
public:
    ParticleDepthMerge();
    bool Exhausted() const { return depth_ <= PARTICLE_DEPTH_EXHAUSTED; }
    float Depth() const { return depth_; }
    // Draws the systems at the current depth and moves to the next depth below.
    void DrawNext();
    // Draws every depth greater than `depth`.
    void DrawDeeperThan(float depth);
    void DrawRest();

private:
    float depth_;
};
