#include "skeleton/Spine_Platform.h"

#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "gfx/GR_TPage.h"
#include "platform/File_SaveArea.h"
#include "resources/Image_Decode.h"
#include "resources/Resource_Files.h"
#include "skeleton/Spine_Atlas.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace spine {

namespace {

struct EmbeddedPage {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    int32_t width = 0;
    int32_t height = 0;
};
EmbeddedPage g_embedded;
bool g_spriteRelease = false;

// Gives the page a texture made from decoded pixels; false when the image does not decode.
bool TextureFromImage(AtlasPageEntry* page, const uint8_t* bytes, size_t length, int32_t* decodedWidth,
                      int32_t* decodedHeight) {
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
    if (path == nullptr || !Resource_ReadFile(path, &file) || file.empty()) return;
    if (TextureFromImage(page, file.data(), file.size(), &width, &height)) {
        page->width = width;
        page->height = height;
    }
}

void RunnerFreeTexture(AtlasPageEntry* page) {
    GR_Texture_Free(page->textureId);
}

SpineTextureHooks g_textures{RunnerCreateTexture, RunnerFreeTexture};

uint64_t g_fileBytesRead = 0;

// The path a file name is read from: through the file areas once the runner has them (the save
// area first, then the game's folder; "" for a name that is in neither or leads out of both),
// else the name itself.
std::string FilePathOf(const char* name) {
    if (LoadSave_SavePrefix().empty() && LoadSave_GameFolder().empty()) return name;
    return LoadSave_ResolveExisting(name);
}

// Reads exactly `length` bytes; false at an error or an early end. Counts what it read.
bool ReadAll(int descriptor, char* block, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t got = ::read(descriptor, block + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += size_t(got);
        g_fileBytesRead += uint64_t(got);
    }
    return done == length;
}

} // namespace

void* Spine_Malloc(size_t size, const char*, int) {
    return std::malloc(size);
}

void* Spine_Calloc(size_t count, size_t size, const char*, int) {
    return std::calloc(count, size);
}

void Spine_Free(void* block) {
    std::free(block);
}

char* SpinePlatform_ReadFile(const char* path, int32_t* length) {
    *length = 0;
    if (path == nullptr || path[0] == '\0') return nullptr;
    const std::string file = FilePathOf(path);
    if (file.empty()) return nullptr;
    // Not blocking on the open: a name that is a pipe is refused below instead of waiting for a writer.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    // The size is checked before a byte is read or a block reserved.
    struct stat info {};
    char* block = nullptr;
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        uint64_t(info.st_size) <= kSpineMaxFileBytes) {
        const size_t size = size_t(info.st_size);
        block = static_cast<char*>(Spine_Malloc(size, __FILE__, __LINE__));
        if (block != nullptr && ReadAll(descriptor, block, size)) {
            *length = static_cast<int32_t>(size);
        } else {
            Spine_Free(block);
            block = nullptr;
        }
    }
    ::close(descriptor);
    return block;
}

uint64_t SpinePlatform_FileBytesRead() {
    return g_fileBytesRead;
}

void Spine_ReportError(const char* text) {
    g_DebugConsole->Output("Spine Error:%s\n", text != nullptr ? text : "");
}

SpineTextureHooks SpinePlatform_SetTextureHooks(const SpineTextureHooks& hooks) {
    const SpineTextureHooks previous = g_textures;
    g_textures.create = hooks.create != nullptr ? hooks.create : RunnerCreateTexture;
    g_textures.free = hooks.free != nullptr ? hooks.free : RunnerFreeTexture;
    return previous;
}

void SpinePlatform_CreateTexture(AtlasPageEntry* page, const char* path) {
    g_textures.create(page, path);
}

void SpinePlatform_ShareTexture(AtlasPageEntry* page, const AtlasPageEntry* first) {
    if (first->textureId == -1) return;
    page->textureId = first->textureId;
    page->width = first->width;
    page->height = first->height;
    page->sharesTexture = true;
}

void SpinePlatform_DisposeTexture(AtlasPageEntry* page) {
    if (g_spriteRelease) SpinePlatform_FreeTexture(page);
}

void SpinePlatform_FreeTexture(AtlasPageEntry* page) {
    if (page->textureId == -1) return;
    if (!page->sharesTexture) g_textures.free(page);
    page->textureId = -1;
}

void SpinePlatform_SetEmbeddedPage(const uint8_t* bytes, size_t length, int32_t width, int32_t height) {
    g_embedded = EmbeddedPage{bytes, length, width, height};
}

void SpinePlatform_ClearEmbeddedPage() {
    g_embedded = EmbeddedPage{};
}

bool SpinePlatform_HasEmbeddedPage() {
    return g_embedded.bytes != nullptr;
}

void SpinePlatform_SetSpriteRelease(bool on) {
    g_spriteRelease = on;
}

bool SpinePlatform_SpriteRelease() {
    return g_spriteRelease;
}

} // namespace spine
