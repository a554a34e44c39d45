// The texture-id table, the page-entry table and the embedded-image table.
#include "gfx/GR_TPage.h"

#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "gamefile/Chunk_Input.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Texture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The texture slots. A run that ends through exit() (a fatal error) never reaches the texture
// shutdown, so the table gives its slots back when it is destroyed.
struct TextureEntryTable : std::vector<STextureEntry*> {
    // Deletes the slots only, not the textures they point to. After GR_Texture_DeleteAll the table
    // is empty and nothing is left to do here.
    ~TextureEntryTable() {
        for (STextureEntry* entry : *this) delete entry;
    }
};
// Holds pointers, so the address of a slot handed out by GR_Texture_Entry stays the same when the
// table grows.
TextureEntryTable g_TextureEntries;

// Page entries of the loaded image, by id - kPageEntryIdBase, and their image offsets (sorted,
// with the id of each) for the sprite loader's lookups by offset.
std::vector<TPageEntry*> g_PageEntries;
// The second value is the index into g_PageEntries; GR_PageEntry_IdOf adds kPageEntryIdBase to
// turn it into an id.
std::vector<std::pair<uint32_t, int32_t>> g_PageEntryOffsets;
// Borrowed: clearing the table drops the pointer without freeing it, so the image must outlive the
// table.
uint8_t* g_PageImage = nullptr;
size_t g_PageImageSize = 0;

std::vector<SEmbeddedImage> g_EmbeddedImages;

// The gate for lookups by id: negative ids, ids past the end and freed slots all give null.
STextureEntry* ValidEntry(int32_t id) {
    if (id < 0 || size_t(id) >= g_TextureEntries.size()) return nullptr;
    STextureEntry* entry = g_TextureEntries[size_t(id)];
    return entry && entry->valid ? entry : nullptr;
}

// Stores a device texture in a fresh slot; texel sizes from the device texture's own size (it
// may be larger than the image), 1 when there is none.
int32_t StoreTexture(STexture* texture, int32_t width, int32_t height) {
    int32_t id = GR_Texture_AllocSlot();
    STextureEntry* entry = g_TextureEntries[size_t(id)];
    entry->texture = texture;
    entry->width = int16_t(width);
    entry->height = int16_t(height);
    // An image 100 wide in a device texture 128 wide gets a texel width of 1/128, so
    // GR_Texture_GetWidth gives 100/128 = 0.78125, the share of the texture the image covers.
    entry->texel_width = texture && texture->width > 0 ? 1.0f / float(texture->width) : 1.0f;
    entry->texel_height = texture && texture->height > 0 ? 1.0f / float(texture->height) : 1.0f;
    entry->valid = true;
    return id;
}

// A page entry may be used in place only when it lies wholly inside the image at an even offset.
TPageEntry* EntryAt(uint8_t* image, size_t size, uint32_t offset) {
    // Size is compared with the entry's size first, so the subtraction cannot wrap; subtracting
    // from size also avoids the overflow that offset + sizeof could have. Offset 0 stands for no
    // entry.
    if (offset == 0 || (offset & 1u) != 0 || size < sizeof(TPageEntry) || offset > size - sizeof(TPageEntry))
        return nullptr;
    return reinterpret_cast<TPageEntry*>(image + offset);
}

} // namespace

// --- texture ids -------------------------------------------------------------------------------

int32_t GR_Texture_AllocSlot() {
    // Takes the lowest freed slot before growing the table, so ids are reused. The slot comes back
    // still marked invalid: the caller has to set valid before the next allocation, or that one
    // gets the same slot.
    for (size_t i = 0; i < g_TextureEntries.size(); ++i) {
        if (!g_TextureEntries[i]->valid) {
            *g_TextureEntries[i] = STextureEntry{};
            return int32_t(i);
        }
    }
    g_TextureEntries.push_back(new STextureEntry);
    return int32_t(g_TextureEntries.size() - 1);
}

int32_t GR_Texture_SlotCount() {
    return int32_t(g_TextureEntries.size());
}

int32_t GR_Texture_CreateTarget(int32_t width, int32_t height, bool render_target, bool depth, int32_t type) {
    // The device layer knows render targets with their depth surface as one option.
    (void)depth;
    uint32_t options = render_target ? kTexOptionRenderTarget : 0u;
    // Types other than 1 and 2 fall back to 32-bit colour.
    int32_t kind = type == 1 ? kTexKindR16F : type == 2 ? kTexKindR32F : kTexKindARGB32;
    STexture* texture = GR_Tex_Create(width, height, options, kind);
    return StoreTexture(texture, width, height);
}

int32_t GR_Texture_Wrap(STexture* texture, int32_t width, int32_t height) {
    int32_t id = StoreTexture(texture, width, height);
    STextureEntry* entry = g_TextureEntries[size_t(id)];
    // Replaces the texel sizes StoreTexture took from the device texture with ones from the given
    // size, so the width and height getters give 1 for a wrapped texture of positive size.
    entry->texel_width = width > 0 ? 1.0f / float(width) : 1.0f;
    entry->texel_height = height > 0 ? 1.0f / float(height) : 1.0f;
    return id;
}

int32_t GR_Texture_CreateFromPixels(int32_t width, int32_t height, const uint8_t* data, size_t size) {
    STexture* texture = nullptr;
    if (!data) return -1;
    // The byte count tells raw pixels from an image file: 2 x 2 with exactly 16 bytes is taken as
    // pixels, and any other size or an empty dimension goes to the decoder.
    if (width > 0 && height > 0 && size == size_t(width) * size_t(height) * 4u) {
        texture = GR_Tex_CreateFromPixels(data, width, height, nullptr);
    } else {
        // An image file in memory: the record keeps the bytes as its source, so it gets a copy.
        auto* copy = static_cast<uint8_t*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
        std::memcpy(copy, data, size);
        STextureInfo info;
        texture = GR_Tex_CreateFromMemory(copy, size, &info, kTexKindARGB32);
        if (texture) {
            // The copy now belongs to the texture record. Without a record nobody else holds it,
            // so it is freed in the other branch.
            texture->sourceOwned = true;
        } else {
            MEM_FREE(copy);
        }
    }
    // A slot is taken even when no texture came out, so the id exists while GR_Texture_Get gives
    // null for it. Only null data gives -1.
    return StoreTexture(texture, width, height);
}

int32_t GR_Texture_CreateFromPage(uint8_t* data, size_t size) {
    STextureInfo info;
    // Pages are read before the device exists at start-up: those keep their source and get their
    // device texture when first used.
    const bool deferred = g_TextureOptions.deferred;
    // The option is global, so it is changed for this one call and put back before the failure
    // return; left on, it would defer later textures too.
    if (!g_Display.device) g_TextureOptions.deferred = true;
    STexture* texture = GR_Tex_CreateFromMemory(data, size, &info, kTexKindARGB32);
    g_TextureOptions.deferred = deferred;
    if (!texture) return -1;
    // Allocated only after the texture is known to exist, so a failed page uses up no slot.
    int32_t id = GR_Texture_AllocSlot();
    STextureEntry* entry = g_TextureEntries[size_t(id)];
    entry->texture = texture;
    entry->width = int16_t(info.width);
    entry->height = int16_t(info.height);
    entry->texel_width = info.width > 0 ? 1.0f / float(info.width) : 1.0f;
    entry->texel_height = info.height > 0 ? 1.0f / float(info.height) : 1.0f;
    entry->valid = true;
    return id;
}

// Makes a white image whose alpha is the coverage, so the draw colour alone tints it. A coverage
// byte of 128 becomes the pixel 255, 255, 255, 128.
int32_t GR_Texture_CreateFromAlpha(int32_t width, int32_t height, const uint8_t* coverage) {
    if (width <= 0 || height <= 0 || !coverage) return -1;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4u);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        pixels[i * 4 + 0] = 255;
        pixels[i * 4 + 1] = 255;
        pixels[i * 4 + 2] = 255;
        pixels[i * 4 + 3] = coverage[i];
    }
    STexture* texture = GR_Tex_Create(width, height, 0, kTexKindARGB32);
    if (!texture || !GR_Tex_UploadPixels(texture, 0, width, height, pixels.data())) {
        // The texture is in no slot yet, so a failed upload has to free it here.
        if (texture) GR_Tex_Free(texture);
        return -1;
    }
    return StoreTexture(texture, width, height);
}

bool GR_Texture_Exists(int32_t id) {
    return ValidEntry(id) != nullptr;
}

// Null has two causes: the id is not valid, or its slot is valid but holds no texture.
// GR_Texture_Exists tells them apart.
STexture* GR_Texture_Get(int32_t id) {
    STextureEntry* entry = ValidEntry(id);
    return entry ? entry->texture : nullptr;
}

const STextureEntry* GR_Texture_Entry(int32_t id) {
    return ValidEntry(id);
}

void GR_Texture_Free(int32_t id) {
    STextureEntry* entry = ValidEntry(id);
    if (!entry) return;
    GR_Tex_Free(entry->texture);
    entry->texture = nullptr;
    // The slot stays in the table for reuse, so an id kept after this may later name another
    // texture. Freeing the same id twice in a row does nothing the second time.
    entry->valid = false;
}

float GR_Texture_GetWidth(int32_t id) {
    STextureEntry* entry = ValidEntry(id);
    return entry ? float(entry->width) * entry->texel_width : 1.0f;
}

float GR_Texture_GetHeight(int32_t id) {
    STextureEntry* entry = ValidEntry(id);
    return entry ? float(entry->height) * entry->texel_height : 1.0f;
}

void GR_Texture_FlushAll() {
    // Walks the texture records, not the slots, so ids stay valid. The next link is read after the
    // eviction, which therefore must leave the record in the list.
    for (STexture* record = GR_Tex_ListHead(); record; record = record->next) GR_Tex_Evict(record);
}

// Drops the slots without freeing their textures; GR_Texture_FreeAll frees those first and then
// comes here.
void GR_Texture_DeleteAll() {
    for (STextureEntry* entry : g_TextureEntries) delete entry;
    g_TextureEntries.clear();
}

void GR_Texture_FreeAll() {
    for (STextureEntry* entry : g_TextureEntries) {
        if (entry->valid) GR_Tex_Free(entry->texture);
    }
    GR_Texture_DeleteAll();
}

void GR_Texture_Shutdown() {
    GR_Texture_FreeAll();
}

// --- page entries ------------------------------------------------------------------------------

void GR_PageEntry_SetTable(uint8_t* image, size_t size, std::span<const uint32_t> offsets) {
    GR_PageEntry_ClearTable();
    g_PageImage = image;
    g_PageImageSize = size;
    g_PageEntries.reserve(offsets.size());
    for (uint32_t offset : offsets) {
        TPageEntry* entry = EntryAt(image, size, offset);
        // A refused offset still takes its place in the table as null, so later ids do not shift:
        // if the second of three offsets is bad, the third keeps id kPageEntryIdBase + 2. Only
        // usable entries enter the offset list.
        if (entry) g_PageEntryOffsets.emplace_back(offset, int32_t(g_PageEntries.size()));
        g_PageEntries.push_back(entry);
    }
    // The lookups by offset use a binary search and need this order. Equal offsets are ordered by
    // index, so the lowest id is the one found.
    std::sort(g_PageEntryOffsets.begin(), g_PageEntryOffsets.end());
}

void GR_PageEntry_ClearTable() {
    g_PageEntries.clear();
    g_PageEntryOffsets.clear();
    g_PageImage = nullptr;
    g_PageImageSize = 0;
}

int32_t GR_PageEntry_Count() {
    return int32_t(g_PageEntries.size());
}

TPageEntry* GR_PageEntry_Get(int32_t id) {
    if (id < kPageEntryIdBase) return nullptr;
    // The check above keeps the difference from going negative, which would turn into a huge
    // index.
    size_t index = size_t(id - kPageEntryIdBase);
    return index < g_PageEntries.size() ? g_PageEntries[index] : nullptr;
}

int32_t GR_PageEntry_IdOf(const TPageEntry* entry) {
    if (!entry || !g_PageImage) return -1;
    const auto* at = reinterpret_cast<const uint8_t*>(entry);
    if (at < g_PageImage || at >= g_PageImage + g_PageImageSize) return -1;
    uint32_t offset = uint32_t(at - g_PageImage);
    auto found =
        std::lower_bound(g_PageEntryOffsets.begin(), g_PageEntryOffsets.end(), std::make_pair(offset, int32_t(-1)));
    // The search key pairs the offset with -1, below any real index, so it lands on the first pair
    // with that offset. A pointer inside the image but not at the start of a listed entry ends
    // here.
    if (found == g_PageEntryOffsets.end() || found->first != offset) return -1;
    return kPageEntryIdBase + found->second;
}

TPageEntry* GR_PageEntry_AtOffset(uint32_t offset) {
    auto found =
        std::lower_bound(g_PageEntryOffsets.begin(), g_PageEntryOffsets.end(), std::make_pair(offset, int32_t(-1)));
    if (found == g_PageEntryOffsets.end() || found->first != offset) return nullptr;
    return g_PageEntries[size_t(found->second)];
}

TPageEntry* GR_PageEntry_InImage(uint8_t* image, size_t size, uint32_t offset) {
    return image ? EntryAt(image, size, offset) : nullptr;
}

TextureValue GR_TextureValue_Resolve(int64_t value) {
    TextureValue result;
    if (value == -1) return result;
    // The range is checked before narrowing: 4294967296 would otherwise become 0 and pass for the
    // first texture slot.
    if (value >= 0 && value <= INT32_MAX) {
        int32_t id = int32_t(value);
        // Textures are tried first, so an id that is valid in both tables means the texture. A
        // page entry's result carries the entry and its texture id.
        if (GR_Texture_Exists(id)) {
            result.kind = TextureValueKind::Texture;
            result.texture = id;
            return result;
        }
        if (TPageEntry* entry = GR_PageEntry_Get(id)) {
            result.kind = TextureValueKind::PageEntry;
            result.entry = entry;
            result.texture = entry->texture;
            return result;
        }
    }
    result.kind = TextureValueKind::Illegal;
    return result;
}

TextureValue GR_TextureValue_ResolveOrError(int64_t value) {
    TextureValue result = GR_TextureValue_Resolve(value);
    if (result.kind == TextureValueKind::Illegal) Error_Runtime("Illegal texture supplied.");
    return result;
}

// --- embedded images -----------------------------------------------------------------------------

bool EmbeddedImage_Load(const ChunkInput& input, std::string* error) {
    // The old table goes first and the new one is built aside, so a refused chunk leaves the table
    // empty, not half filled.
    EmbeddedImage_Clear();
    GameImage chunk;
    if (!Chunk_Body(input, &chunk, error)) return false;
    const uint64_t body = input.chunk.offset;
    uint32_t version = 0, count = 0;
    if (!chunk.U32(body, &version)) return Chunk_Refuse(error, "too short for its version and count");
    if (version != 1) return Chunk_Refuse(error, "version " + std::to_string(version) + " is not 1");
    // The count, then that many pairs {name, page entry}.
    if (!chunk.Count(body + 4, 8, &count, error)) return false;
    std::vector<SEmbeddedImage> images(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t name = 0, entry = 0;
        // Pairs start at body + 8 and take 8 bytes each: pair 2 has its name offset at body + 24
        // and its entry offset at body + 28.
        chunk.U32(body + 8 + 8ull * i, &name);
        chunk.U32(body + 12 + 8ull * i, &entry);
        if (!chunk.Text(name, &images[i].name)) {
            return Chunk_Refuse(error,
                                "image " + std::to_string(i) + ": name offset does not name a text in the game file");
        }
        if (entry != 0) {
            // The entry is a pointer into the chunk's data, not a copy, so those bytes must live
            // as long as the table. Offset 0 skips this and leaves the image without one.
            images[i].entry = EntryAt(chunk.Data(), chunk.Size(), entry);
            if (!images[i].entry) {
                return Chunk_Refuse(error, "image " + std::to_string(i) + ": page entry offset " +
                                               std::to_string(entry) + " does not hold an entry");
            }
        }
    }
    g_EmbeddedImages = std::move(images);
    return true;
}

void EmbeddedImage_Clear() {
    g_EmbeddedImages.clear();
}

int32_t EmbeddedImage_Count() {
    return int32_t(g_EmbeddedImages.size());
}

const SEmbeddedImage* EmbeddedImage_Find(const char* name, bool partial) {
    if (!name) return nullptr;
    for (const SEmbeddedImage& image : g_EmbeddedImages) {
        if (!image.name) continue;
        // The first match in file order wins. A partial search for "btn" can stop at "btn_ok" even
        // if an image named exactly "btn" comes later.
        if (partial ? std::strstr(image.name, name) != nullptr : std::strcmp(image.name, name) == 0) return &image;
    }
    return nullptr;
}

void GR_Texture_Preload(int32_t id) {
    // Ids without a texture are passed over quietly.
    if (STexture* texture = GR_Texture_Get(id)) GR_Tex_Prefetch(texture);
}
