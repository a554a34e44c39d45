// The hooks through which the skeletal animation runtime reaches the rest of the runner: memory,
// whole files, error reports, and the textures of atlas pages.
//
// The runtime (every Spine_*.h record) is plain records and free functions in single precision;
// it knows nothing of instances, sprites or the graphics back end except through these hooks.
// Two process-wide settings steer the page textures: the embedded page image (the PNG a kind-2
// sprite record carries, used for every page of the atlas read from that record) and the
// sprite-release flag (page textures are freed only while a skeleton sprite releases its atlas,
// so atlases built around the game's own texture pages leave those textures alone).
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace spine {

struct AtlasPageEntry;

// The C heap. Spine_Calloc clears what it returns; both give null on exhaustion.
void* Spine_Malloc(size_t size, const char* file, int line);
void* Spine_Calloc(size_t count, size_t size, const char* file, int line);
void Spine_Free(void* block);

// The largest skeleton or atlas file read (and the largest text handed to the readers).
constexpr size_t kSpineMaxFileBytes = size_t(64) * 1024 * 1024;

// A whole file read through the file areas once the runner has set them (the save area first,
// then the game's folder; names that lead out of both are refused), else at the path itself: a
// Spine_Malloc block (not terminated) and its length, or null when the file cannot be read, is
// not a plain file, is empty or is larger than kSpineMaxFileBytes. The size is checked before
// anything is read.
char* SpinePlatform_ReadFile(const char* path, int32_t* length);
// The bytes SpinePlatform_ReadFile has read from files since the start.
uint64_t SpinePlatform_FileBytesRead();

// "Spine Error:<text>" on the debug console.
void Spine_ReportError(const char* text);

// How page textures are made and freed; the runner's own (PNG through the image decoder, a
// texture id from the graphics back end) unless a test or fuzz target installs others.
struct SpineTextureHooks {
    // Gives the page a texture for the image at `path` (or the embedded page image): sets
    // textureId, and width and height to the texture's size when it was made.
    void (*create)(AtlasPageEntry* page, const char* path) = nullptr;
    // Frees the texture of a page whose textureId is not -1.
    void (*free)(AtlasPageEntry* page) = nullptr;
};
// Installs hooks (tests, fuzz targets and benchmarks; null members take the runner's own);
// returns the hooks that were installed.
SpineTextureHooks SpinePlatform_SetTextureHooks(const SpineTextureHooks& hooks);

// Called once per page as soon as its header lines are read.
void SpinePlatform_CreateTexture(AtlasPageEntry* page, const char* path);
// Gives the page the texture `first` got for the same image (and the size it got with it), so
// that the image is decoded once; a first page without a texture leaves the page as it is.
void SpinePlatform_ShareTexture(AtlasPageEntry* page, const AtlasPageEntry* first);
// Frees the page's texture only while the sprite-release flag is set.
void SpinePlatform_DisposeTexture(AtlasPageEntry* page);
// Frees the page's texture whatever the flag (an atlas that failed to parse); a shared texture
// only goes with the page that made it.
void SpinePlatform_FreeTexture(AtlasPageEntry* page);

// The embedded page image: the bytes are not copied and must outlive every atlas parse that
// follows until it is cleared; width and height are the page size the record states.
void SpinePlatform_SetEmbeddedPage(const uint8_t* bytes, size_t length, int32_t width, int32_t height);
void SpinePlatform_ClearEmbeddedPage();
bool SpinePlatform_HasEmbeddedPage();

void SpinePlatform_SetSpriteRelease(bool on);
bool SpinePlatform_SpriteRelease();

} // namespace spine
