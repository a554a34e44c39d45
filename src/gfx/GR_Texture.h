// Device texture records: one device texture with what is needed to create, refill and recreate
// it. Texture pages, run-time images, glyph caches, surfaces and the white texture are all
// records on one list. With deferred creation a record keeps its source (an image file or a
// "RAW " pixel block) and gets its device texture only when first drawn, targeted or prefetched.
#pragma once

#include "gfx/device/Device_Interface.h"

#include <cstddef>
#include <cstdint>

// Format kinds.
enum TextureKind : int32_t {
    kTexKindDefault = 0,
    kTexKindDXT1 = 1,
    kTexKindDXT5 = 5,
    kTexKindARGB32 = 6,
    kTexKindD32 = 7,
    kTexKindD24S8 = 8,
    kTexKindR16F = 9,
    kTexKindR32F = 10,
    kTexKindARGB16 = 11,
};

enum TextureFlags : uint32_t {
    kTexDirtyTarget = 0x1, // the target holds drawing not yet copied into the texture
    kTexPoolDefault = 0x10000,
    kTexPoolManaged = 0x20000,
};

enum TextureCreateOptions : uint32_t {
    kTexOptionRenderTarget = 0x4,
};

struct STexture {
    int32_t kind;
    int32_t width, height;
    int32_t levels;
    uint32_t flags;
    gfx::DeviceTexture* texture;
    gfx::DeviceSurface* surface;
    gfx::DeviceSurface* depthSurface;
    uint8_t* systemBlock;  // width x height x 4 + 16 bytes
    uint8_t* systemPixels; // inside the block, 16-byte aligned
    const uint8_t* source;
    size_t sourceSize;
    bool sourceOwned; // allocated at run time: freed with the record
    STexture* next;

    void Init(int32_t width, int32_t height, int32_t levels);
    void InitWrap(gfx::DeviceTexture* texture, int32_t width, int32_t height, int32_t levels, int32_t kind);
};

struct STextureInfo {
    int32_t width = 0, height = 0;
    int32_t bitsPerPixel = 0;
    int32_t mipLevels = 0;
    int32_t kind = 0;
    int32_t resourceType = -1;
    int32_t fileFormat = -1;
};

struct STextureOptions {
    bool deferred = false; // "CreateTexturesOnDemand"
    bool compress = false; // "-compresstextures"
    int32_t scale = 1;     // texture_global_scale
};
extern STextureOptions g_TextureOptions;

// Pixels of PNG files decoded ahead of their textures (the game loader decodes its texture pages
// while the window opens). find: true when the file's pixels are known, with *bits its B, G, R, A
// rows 4 * width bytes apart, or null when the file does not decode; release: the rows found are
// no longer needed. Empty: every file is decoded when its texture is made.
struct STexturePixelsAhead {
    bool (*find)(const uint8_t* data, size_t size, int32_t width, int32_t height, const uint8_t** bits) = nullptr;
    void (*release)(const uint8_t* bits) = nullptr;
};

STexture* GR_Tex_ListHead();
int32_t GR_Tex_MaxSize();
// Rounds a requested side up to a power of two, capped at the size limit.
int32_t GR_Tex_RoundSize(int32_t size);

STexture* GR_Tex_Create(int32_t width, int32_t height, uint32_t options, int32_t kind);
STexture* GR_Tex_CreateFromPixels(const uint8_t* pixels, int32_t width, int32_t height, STextureInfo* info);
// From a "RAW " block or an image file; the data is converted in place for a "RAW " block and
// must stay alive while the record uses it as its source (deferred creation).
STexture* GR_Tex_CreateFromMemory(uint8_t* data, size_t size, STextureInfo* info, int32_t kind);
void GR_Tex_SetPool(STexture* record, int32_t pool);
bool SetupD3DTexture(STexture* record);
void GR_Tex_EnsureCreated(STexture* record);
void GR_Tex_Prefetch(STexture* record);
void GR_Tex_Evict(STexture* record);
void GR_Tex_ReadImageSize(STexture* record);
bool GR_Tex_UploadPixels(STexture* record, int32_t level, int32_t width, int32_t height, const uint8_t* pixels);
bool GR_Tex_UpdateRegion(STexture* record, int32_t x, int32_t y, int32_t width, int32_t height);
void GR_Tex_ResolveTarget(STexture* record);
void GR_Tex_Bind(int32_t stage, STexture* record);
void GR_TexStage_SetBlending(bool on);
// False (and the runtime error) while the record is a saved render target.
bool GR_Tex_Free(STexture* record);
// Counts texture changes made by GR_Tex_Bind (debug overlay).
int32_t GR_Tex_ChangeCount();
// Converts a "RAW " block's pixels in place (bytes R, G, B, A to B, G, R, A; 16-bit fields
// reversed). False when the block is too short for its size or its pixel kind is unknown.
bool GR_Tex_ConvertRawBlock(uint8_t* data, size_t size, int32_t* width, int32_t* height, int32_t* pixelKind);
