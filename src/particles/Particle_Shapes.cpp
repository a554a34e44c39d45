#include "particles/Particle_Shapes.h"

#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/Image_Table.h"
#include "particles/Particle_Draw.h"
#include "particles/Particle_System.h"
#include "particles/Particle_Type.h"

#include <cstddef>

namespace {

// The shapes' constant names: an embedded image whose name contains one stands for that shape.
const char* const kShapeNames[14] = {
    "pt_shape_pixel",     "pt_shape_disk",  "pt_shape_square", "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle",    "pt_shape_ring",  "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke",  "pt_shape_snow",
};

TPageEntry* g_images[14] = {};
STexture* g_textures[14] = {};

bool InRange(int32_t shape) {
    return shape >= 0 && shape < 14;
}

// A texture from compiled-in image n. The image is a DDS file, which texture creation only
// reads (it converts "RAW " blocks in place, never image files); the record does not own it.
STexture* CreateBuiltinTexture(uint32_t n) {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!GR_BuiltinImages_Get(n, &data, &size)) return nullptr;
    STextureInfo info;
    return GR_Tex_CreateFromMemory(const_cast<uint8_t*>(data), size, &info, kTexKindDefault);
}

void FreeTextures() {
    for (STexture*& texture : g_textures) {
        if (texture != nullptr) GR_Tex_Free(texture);
        texture = nullptr;
    }
}

} // namespace

const char* ParticleShapes_Name(int32_t shape) {
    return InRange(shape) ? kShapeNames[shape] : "";
}

void ParticleShapes_Load() {
    for (int32_t shape = 0; shape < 14; ++shape) {
        const SEmbeddedImage* image = EmbeddedImage_Find(kShapeNames[shape], true);
        g_images[shape] = image != nullptr ? image->entry : nullptr;
    }
}

void ParticleShapes_CreateTextures() {
    FreeTextures();
    for (uint32_t k = 0; k < 14; ++k) g_textures[k] = CreateBuiltinTexture(k + GR_BUILTIN_IMAGE_FIRST_SHAPE);
}

TPageEntry* ParticleShapes_Image(int32_t shape) {
    return InRange(shape) ? g_images[shape] : nullptr;
}

STexture* ParticleShapes_Texture(int32_t shape) {
    return InRange(shape) ? g_textures[shape] : nullptr;
}

void Particle_Init() {
    ParticleType_FreeAll();
    ParticleSystem_FreeAll();
}

void Particle_FreeAll() {
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
        ParticleSystem_ClearParticles(i);
        ParticleEmitter_DestroyAll(i);
    }
    ParticleType_FreeAll();
    ParticleSystem_FreeAll();
    FreeTextures();
    for (TPageEntry*& image : g_images) image = nullptr;
}
