/*
 * Connects the skeleton runtime's allocation, file reading, error output and atlas textures to the
 * host engine's heap, resource files, console and graphics. Texture creation and freeing go
 * through a replaceable pair of hooks. The default create hook decodes a PNG, either from one
 * registered in-memory image shared by every page or from the page's own file. Disposing pages
 * frees textures only while sprite release is on. The embedded image, that flag and the hooks are
 * global rather than per atlas.
 */
#include "skeleton/Spine_Host.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "gfx/GR_TPage.h"
#include "resources/Image_Decode.h"
#include "resources/Resource_Files.h"
#include "skeleton/Spine_Atlas.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace spine {

namespace {

// Only the pointer is stored, so the bytes are read each time a page is created.
struct EmbeddedPage {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    int32_t width = 0;
    int32_t height = 0;
};
EmbeddedPage g_embedded;
// While false, SpineHost_DisposeTexture keeps page textures.
bool g_spriteRelease = false;

// Gives the page a texture made from decoded pixels; false when the image does not decode.
bool TextureFromImage(AtlasPageEntry* page, const uint8_t* bytes, size_t length, int32_t* decodedWidth,
                      int32_t* decodedHeight) {
    // Pixels decode as 32-bit values, four bytes each. The block is freed on both paths, and sizes
    // are written only on success.
    int width = -1, height = -1;
    uint32_t* pixels = PNG_DecodeToBlock(bytes, length, &width, &height);
    if (pixels == nullptr || width <= 0 || height <= 0) {
        MEM_FREE(pixels);
        return false;
    }
    page->textureId = GR_Texture_CreateFromPixels(width, height, reinterpret_cast<const uint8_t*>(pixels),
                                                  size_t(width) * size_t(height) * 4u);
    MEM_FREE(pixels);
    *decodedWidth = width;
    *decodedHeight = height;
    return true;
}

// Default create hook. A failed decode or read leaves the page's texture and size untouched.
void RunnerCreateTexture(AtlasPageEntry* page, const char* path) {
    int32_t width = 0, height = 0;
    if (g_embedded.bytes != nullptr) {
        // Every page of such an atlas is the one image; its size is the size the record states.
        if (TextureFromImage(page, g_embedded.bytes, g_embedded.length, &width, &height)) {
            page->width = g_embedded.width;
            page->height = g_embedded.height;
        }
        return;
    }
    std::vector<uint8_t> file;
    // A null path, failed read or empty file creates nothing.
    if (path == nullptr || !Resource_ReadFile(path, &file) || file.empty()) return;
    if (TextureFromImage(page, file.data(), file.size(), &width, &height)) {
        page->width = width;
        page->height = height;
    }
}

void RunnerFreeTexture(AtlasPageEntry* page) {
    GR_Texture_Free(page->textureId);
}

// Current hooks, starting as the defaults.
SpineTextureHooks g_textures{RunnerCreateTexture, RunnerFreeTexture};

}  // namespace

// File and line arguments are ignored; blocks come from the C heap, matching Spine_Free.
void* Spine_Malloc(size_t size, const char*, int) {
    return std::malloc(size);
}

void* Spine_Calloc(size_t count, size_t size, const char*, int) {
    return std::calloc(count, size);
}

void Spine_Free(void* block) {
    std::free(block);
}

// Returns a copy that Spine_Free releases, or null with length 0 for a null path, failed read,
// empty file or more than kSpineMaxFileBytes.
char* SpineHost_ReadFile(const char* path, int32_t* length) {
    *length = 0;
    std::vector<uint8_t> data;
    if (path == nullptr || !Resource_ReadFile(path, &data) || data.empty() || data.size() > kSpineMaxFileBytes)
        return nullptr;
    char* block = static_cast<char*>(Spine_Malloc(data.size(), __FILE__, __LINE__));
    if (block == nullptr) return nullptr;
    std::memcpy(block, data.data(), data.size());
    *length = static_cast<int32_t>(data.size());
    return block;
}

void Spine_ReportError(const char* text) {
    g_DebugConsole->Output("Spine Error:%s\n", text != nullptr ? text : "");
}

SpineTextureHooks SpineHost_SetTextureHooks(const SpineTextureHooks& hooks) {
    const SpineTextureHooks previous = g_textures;
    // Null members fall back to the defaults; the old pair is returned so it can be restored.
    g_textures.create = hooks.create != nullptr ? hooks.create : RunnerCreateTexture;
    g_textures.free = hooks.free != nullptr ? hooks.free : RunnerFreeTexture;
    return previous;
}

void SpineHost_CreateTexture(AtlasPageEntry* page, const char* path) {
    g_textures.create(page, path);
}

void SpineHost_DisposeTexture(AtlasPageEntry* page) {
    // Textures are freed on dispose only while sprite release is on.
    if (g_spriteRelease) SpineHost_FreeTexture(page);
}

void SpineHost_FreeTexture(AtlasPageEntry* page) {
    // -1 marks a page with no texture, so a second free returns early.
    if (page->textureId == -1) return;
    g_textures.free(page);
    page->textureId = -1;
}

void SpineHost_SetEmbeddedPage(const uint8_t* bytes, size_t length, int32_t width, int32_t height) {
    // Pages created afterward decode these bytes instead of reading files, until the page is
    // cleared.
    g_embedded = EmbeddedPage{bytes, length, width, height};
}

void SpineHost_ClearEmbeddedPage() {
    g_embedded = EmbeddedPage{};
}

bool SpineHost_HasEmbeddedPage() {
    return g_embedded.bytes != nullptr;
}

void SpineHost_SetSpriteRelease(bool on) {
    g_spriteRelease = on;
}

bool SpineHost_SpriteRelease() {
    return g_spriteRelease;
}

}  // namespace spine
