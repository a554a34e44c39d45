// The 14 shape images particles are drawn with, and the start-up and shutdown of the particle
// service. Each shape is drawn from the game file's embedded image whose name contains the
// shape's name when there is one, else from a texture made at start-up from the program's
// compiled-in image of that shape (Image_Table.h).
#pragma once

#include <cstdint>

struct STexture;
struct TPageEntry;

// The names embedded images are matched against: the shapes' constant names ("pt_shape_disk").
const char* ParticleShapes_Name(int32_t shape);

// Looks up the embedded image of every shape, 0 to 13 (the chunk walk calls it when the game file
// has embedded images); a shape without one keeps none.
void ParticleShapes_Load();
// The start-up step "Part Create Textures": texture k from compiled-in image k + 1. Textures
// made before are freed first.
void ParticleShapes_CreateTextures();
// The embedded image's page entry and the texture of a shape; null when it has none or the
// shape is outside 0..13.
TPageEntry* ParticleShapes_Image(int32_t shape);
STexture* ParticleShapes_Texture(int32_t shape);

// Start-up of every pass: frees whatever types and systems the tables hold, and installs the
// systems' drawing in the room drawing pass.
void Particle_Init();
// Shutdown: every system's particles and emitters, the types, the systems, then the shape
// textures and images.
void Particle_FreeAll();
