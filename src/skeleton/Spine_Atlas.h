// The texture atlas of a skeleton: the reader of the atlas text (pages, each an image file with
// its format, filters and repeat setting, followed by the named image areas packed on it), the
// page and region records it builds, region lookup by name and disposal.
//
// The text is read line by line (lines end at a line feed; every line is trimmed of blanks, so
// carriage returns vanish) from a bounded buffer: nothing past its length is read. A malformed
// line (a key line without ":", a position or size line without exactly two values) fails the
// whole atlas, whose page textures are then freed. Pages that name one image (every page, while
// an embedded page image is set) share one texture, made once for the first of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace spine {

struct Atlas;

struct AtlasPageEntry {
    Atlas* atlas = nullptr;
    std::string name; // the image file name as the text writes it
    int32_t format = 0;
    int32_t minFilter = 0, magFilter = 0;
    int32_t uWrap = 1, vWrap = 1; // 1 no repeat, 2 repeat
    int32_t textureId = -1;       // the page's texture, -1 when it has none
    bool sharesTexture = false;   // the texture is an earlier page's of the same image, freed with it
    int32_t width = 0, height = 0;
    AtlasPageEntry* next = nullptr;
};

struct AtlasRegionEntry {
    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0; // packed rectangle in page pixels
    float u = 0, v = 0, u2 = 0, v2 = 0;
    int32_t offsetX = 0, offsetY = 0;
    int32_t originalWidth = 0, originalHeight = 0;
    int32_t index = 0;
    bool rotate = false;
    bool flip = false;
    bool hasSplits = false, hasPads = false;
    int32_t splits[4] = {0, 0, 0, 0};
    int32_t pads[4] = {0, 0, 0, 0};
    AtlasPageEntry* page = nullptr;
    AtlasRegionEntry* next = nullptr;
};

// Atlas_FindRegion's index of the region list: the first region of each name with its place in
// the list, taken in as regions are found linked after the last one indexed. Regions are only
// ever appended; a list with another first region is indexed afresh.
struct AtlasRegionIndex {
    struct Place {
        int32_t ordinal;
        AtlasRegionEntry* region;
    };
    const AtlasRegionEntry* head = nullptr;
    AtlasRegionEntry* last = nullptr;
    int32_t count = 0;
    std::unordered_map<std::string_view, Place> first;
};

struct Atlas {
    AtlasPageEntry* pages = nullptr;
    AtlasRegionEntry* regions = nullptr;
    int32_t rendererObject = 0;
    mutable AtlasRegionIndex regionIndex;
};

// Names of the format and filter indices.
extern const char* const kAtlasFormatNames[8];
extern const char* const kAtlasFilterNames[8];

// Parses `length` bytes of atlas text (no terminator needed); page image paths are the folder
// and the page name. Null for a malformed text (everything built is disposed, page textures
// freed) or a text longer than the readers accept.
Atlas* Atlas_Create(const char* text, size_t length, const char* folder, int32_t rendererObject);
// The folder is the path up to its last "/" or "\" (a leading separator is kept); null when the
// file cannot be read or does not parse.
Atlas* Atlas_CreateFromFile(const char* path, int32_t rendererObject);
// The first region in file order named `name`, or, for a name with a "/" that does not end with
// it, named the part after its last "/".
AtlasRegionEntry* Atlas_FindRegion(const Atlas* atlas, const char* name);
// Disposes every page (its texture through SpinePlatform_DisposeTexture) and region, then the atlas.
void Atlas_Dispose(Atlas* atlas);

AtlasPageEntry* AtlasPageEntry_Create(Atlas* atlas, const char* name);
AtlasRegionEntry* AtlasRegionEntry_Create();

// The folder of a path as Atlas_CreateFromFile takes it.
std::string Atlas_FolderOf(const char* path);

} // namespace spine
