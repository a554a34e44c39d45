// Texture ids, texture-page entries and embedded images.
//
// Everything outside the graphics back end names a texture by a texture id: an index into a
// table of entries, each holding a device texture record and the part of it the image covers.
// Entries are reused after they are freed; the table never shrinks until it is dropped whole.
//
// A texture-page entry cuts one image out of a texture page. Entries live in place inside the
// game file image; the page-entry table lists the ones the game file declares, so that a
// number a script holds (a page-entry id) is looked up and checked, never taken as an address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct ChunkInput;

struct STexture;

// One image cut out of a texture page: eleven little-endian signed 16-bit fields, 22 bytes.
struct TPageEntry {
    int16_t x, y, width, height;         // source rectangle on the page
    int16_t target_x, target_y;          // offset of the cut-out inside the untrimmed image
    int16_t target_width, target_height; // size the cut-out covers in the untrimmed image
    int16_t untrimmed_width, untrimmed_height;
    int16_t texture; // in the file the page index; after loading the texture id
};
static_assert(sizeof(TPageEntry) == 22 && alignof(TPageEntry) == 2, "a page entry is 22 packed bytes");

struct STextureEntry {
    STexture* texture = nullptr; // null when creation failed
    int16_t width = 0, height = 0;
    float texel_width = 1.0f, texel_height = 1.0f; // 1 / the device texture's size
    bool valid = false;
};

// --- texture ids -----------------------------------------------------------------------------
int32_t GR_Texture_AllocSlot();
int32_t GR_Texture_SlotCount();
int32_t GR_Texture_CreateTarget(int32_t width, int32_t height, bool render_target, bool depth, int32_t type);
int32_t GR_Texture_Wrap(STexture* texture, int32_t width, int32_t height);
int32_t GR_Texture_CreateFromPixels(int32_t width, int32_t height, const uint8_t* data, size_t size);
// A texture page held encoded (an image file or a "RAW " block, which is converted in place and
// must outlive the texture); -1 when it cannot be read.
int32_t GR_Texture_CreateFromPage(uint8_t* data, size_t size);
int32_t GR_Texture_CreateFromAlpha(int32_t width, int32_t height, const uint8_t* coverage);
bool GR_Texture_Exists(int32_t id);
STexture* GR_Texture_Get(int32_t id);
// Null for an invalid id.
const STextureEntry* GR_Texture_Entry(int32_t id);
void GR_Texture_Free(int32_t id);
// The part of the device texture the image covers (0..1); 1 for an invalid id.
float GR_Texture_GetWidth(int32_t id);
float GR_Texture_GetHeight(int32_t id);
void GR_Texture_FlushAll();
// Drops every entry without touching device textures (device start-up).
void GR_Texture_DeleteAll();
// Frees every valid entry's device texture, then every entry.
void GR_Texture_FreeAll();
void GR_Texture_Shutdown();

// --- page entries ------------------------------------------------------------------------------
// Page-entry ids start here, far above any texture id, so that one number can carry either.
constexpr int32_t kPageEntryIdBase = 0x01000000;

// Lists the page entries of a loaded game file image: `offsets` are image offsets of 22-byte
// entries (0 for none). An offset that is odd or leaves the image is left out (its id gives
// null). Replaces the previous table.
void GR_PageEntry_SetTable(uint8_t* image, size_t size, std::span<const uint32_t> offsets);
void GR_PageEntry_ClearTable();
int32_t GR_PageEntry_Count();
// The entry of an id, or null for anything that is not one.
TPageEntry* GR_PageEntry_Get(int32_t id);
// The id of a listed entry, or -1.
int32_t GR_PageEntry_IdOf(const TPageEntry* entry);
// The listed entry at an image offset, or null (the sprite loader's resolver).
TPageEntry* GR_PageEntry_AtOffset(uint32_t offset);
// The entry at an image offset, used in place, for readers of chunks that come before the entry
// table: null unless the 22 bytes lie wholly inside the image at an even offset other than 0.
TPageEntry* GR_PageEntry_InImage(uint8_t* image, size_t size, uint32_t offset);

// What a script texture value names.
enum class TextureValueKind { None, Texture, PageEntry, Illegal };
struct TextureValue {
    TextureValueKind kind = TextureValueKind::None;
    int32_t texture = -1; // the texture id (a page entry's texture field for an entry)
    TPageEntry* entry = nullptr;
};
// A valid texture id, -1 (none) or a page-entry id; anything else is Illegal.
TextureValue GR_TextureValue_Resolve(int64_t value);
// As above, raising "Illegal texture supplied." for an illegal value (primitive drawing).
TextureValue GR_TextureValue_ResolveOrError(int64_t value);

// --- embedded images ---------------------------------------------------------------------------
struct SEmbeddedImage {
    const char* name = nullptr;
    TPageEntry* entry = nullptr;
};
// The "EMBI" chunk reader; its page entries are used in place in the image. False, keeping
// nothing, for a version other than 1 or anything outside the chunk or image.
bool EmbeddedImage_Load(const ChunkInput& input, std::string* error);
void EmbeddedImage_Clear();
int32_t EmbeddedImage_Count();
// Null for a null name. With `partial` the first whose name contains the text, else the first
// whose name equals it.
const SEmbeddedImage* EmbeddedImage_Find(const char* name, bool partial);

// Asks the device texture of a valid id to be created now.
void GR_Texture_Preload(int32_t id);
