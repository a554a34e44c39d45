#include "skeleton/Spine_Atlas.h"

#include "skeleton/Spine_NameIndex.h"
#include "skeleton/Spine_Platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace spine {

const char* const kAtlasFormatNames[8] = {"",       "Alpha",    "Intensity", "LuminanceAlpha",
                                          "RGB565", "RGBA4444", "RGB888",    "RGBA8888"};
const char* const kAtlasFilterNames[8] = {"",
                                          "Nearest",
                                          "Linear",
                                          "MipMap",
                                          "MipMapNearestNearest",
                                          "MipMapLinearNearest",
                                          "MipMapNearestLinear",
                                          "MipMapLinearLinear"};

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Cuts lines at line feeds from a bounded text.
class AtlasLines {
public:
    AtlasLines(const char* text, size_t length) : position_(text), end_(text + length) {}

    bool ReadLine(std::string_view* line) {
        if (position_ >= end_) return false;
        const char* start = position_;
        const void* feed = std::memchr(start, '\n', size_t(end_ - start));
        const char* stop = feed != nullptr ? static_cast<const char*>(feed) : end_;
        position_ = feed != nullptr ? stop + 1 : end_;
        *line = Trim(std::string_view(start, size_t(stop - start)));
        return true;
    }

    // The trimmed text after the first ":" of the next line; false without a line or a ":".
    bool ReadValue(std::string_view* value) {
        std::string_view line;
        if (!ReadLine(&line)) return false;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return false;
        *value = Trim(line.substr(colon + 1));
        return true;
    }

    // A value split at its first three commas into up to four trimmed elements; 0 for a line
    // that is not a value line, else the element count.
    int ReadTuple(std::string_view elements[4]) {
        std::string_view value;
        if (!ReadValue(&value)) return 0;
        int count = 0;
        while (count < 3) {
            const size_t comma = value.find(',');
            if (comma == std::string_view::npos) break;
            elements[count++] = Trim(value.substr(0, comma));
            value = value.substr(comma + 1);
        }
        elements[count++] = Trim(value);
        for (int i = count; i < 4; ++i) elements[i] = std::string_view();
        return count;
    }

private:
    const char* position_;
    const char* end_;
};

// Leading base-10 digits, as strtol reads them, held in the int range.
int32_t ToInt(std::string_view element) {
    const std::string text(element);
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The first name, from the last index down, that the element is a prefix of; 0 for none.
int32_t IndexOf(const char* const names[8], std::string_view element) {
    for (int32_t i = 7; i >= 0; --i) {
        const std::string_view name(names[i]);
        if (element.size() <= name.size() && name.compare(0, element.size(), element) == 0) return i;
    }
    return 0;
}

// True when the value is a prefix of "true" ("true", "t" and the empty value).
bool IsTrue(std::string_view value) {
    const std::string_view word("true");
    return value.size() <= word.size() && word.compare(0, value.size(), value) == 0;
}

bool PrefixOf(std::string_view value, std::string_view word) {
    return value.size() <= word.size() && word.compare(0, value.size(), value) == 0;
}

// Frees everything of an atlas that did not parse, its page textures included.
Atlas* AbortAtlas(Atlas* atlas) {
    for (AtlasPageEntry* page = atlas->pages; page != nullptr; page = page->next) SpinePlatform_FreeTexture(page);
    Atlas_Dispose(atlas);
    return nullptr;
}

// Reads a page's header lines after its name; false for a malformed header.
bool ReadPageHeader(AtlasLines& lines, AtlasPageEntry* page) {
    std::string_view tuple[4];
    int count = lines.ReadTuple(tuple);
    if (count == 0) return false;
    if (count == 2) {
        // The size line is optional (older packers leave it out).
        page->width = ToInt(tuple[0]);
        page->height = ToInt(tuple[1]);
        if (lines.ReadTuple(tuple) == 0) return false;
    }
    page->format = IndexOf(kAtlasFormatNames, tuple[0]);
    if (lines.ReadTuple(tuple) == 0) return false;
    page->minFilter = IndexOf(kAtlasFilterNames, tuple[0]);
    page->magFilter = IndexOf(kAtlasFilterNames, tuple[1]);
    std::string_view repeat;
    if (!lines.ReadValue(&repeat)) return false;
    page->uWrap = page->vWrap = 1;
    if (!PrefixOf(repeat, "none")) {
        if (repeat == "x") {
            page->uWrap = 2;
        } else if (repeat == "y") {
            page->vWrap = 2;
        } else if (PrefixOf(repeat, "xy")) {
            page->uWrap = page->vWrap = 2;
        }
    }
    return true;
}

// The pages of one read that name one image share its texture, made for the first of them: a
// text of thousands of page lines over one image decodes it once. While an embedded page image
// is set every page is that image.
class PageTextures {
public:
    void Give(AtlasPageEntry* page, const std::string& path) {
        const std::string image = SpinePlatform_HasEmbeddedPage() ? std::string() : path;
        const auto [first, isNew] = firstPages_.try_emplace(image, page);
        if (isNew) {
            SpinePlatform_CreateTexture(page, path.c_str());
        } else {
            SpinePlatform_ShareTexture(page, first->second);
        }
    }

private:
    std::unordered_map<std::string, const AtlasPageEntry*> firstPages_;
};

float Quotient(int32_t numerator, int32_t denominator) {
    return static_cast<float>(static_cast<double>(static_cast<float>(numerator)) /
                              static_cast<double>(static_cast<float>(denominator)));
}

// Reads a region's lines after its name; false for a malformed region.
bool ReadRegion(AtlasLines& lines, AtlasRegionEntry* region) {
    std::string_view value;
    if (!lines.ReadValue(&value)) return false;
    region->rotate = IsTrue(value);
    std::string_view tuple[4];
    if (lines.ReadTuple(tuple) != 2) return false;
    region->x = ToInt(tuple[0]);
    region->y = ToInt(tuple[1]);
    if (lines.ReadTuple(tuple) != 2) return false;
    region->width = ToInt(tuple[0]);
    region->height = ToInt(tuple[1]);

    const AtlasPageEntry* page = region->page;
    const int64_t x = region->x, y = region->y;
    region->u = Quotient(region->x, page->width);
    region->v = Quotient(region->y, page->height);
    const int64_t across = region->rotate ? region->height : region->width;
    const int64_t down = region->rotate ? region->width : region->height;
    region->u2 = Quotient(static_cast<int32_t>(x + across), page->width);
    region->v2 = Quotient(static_cast<int32_t>(y + down), page->height);

    int count = lines.ReadTuple(tuple);
    if (count == 0) return false;
    if (count == 4) {
        region->hasSplits = true;
        for (int i = 0; i < 4; ++i) region->splits[i] = ToInt(tuple[i]);
        count = lines.ReadTuple(tuple);
        if (count == 0) return false;
        if (count == 4) {
            region->hasPads = true;
            for (int i = 0; i < 4; ++i) region->pads[i] = ToInt(tuple[i]);
            if (lines.ReadTuple(tuple) == 0) return false;
        }
    }
    region->originalWidth = ToInt(tuple[0]);
    region->originalHeight = ToInt(tuple[1]);
    if (lines.ReadTuple(tuple) == 0) return false;
    region->offsetX = ToInt(tuple[0]);
    region->offsetY = ToInt(tuple[1]);
    if (!lines.ReadValue(&value)) return false;
    region->index = ToInt(value);
    return true;
}

} // namespace

AtlasPageEntry* AtlasPageEntry_Create(Atlas* atlas, const char* name) {
    auto* page = new AtlasPageEntry;
    page->atlas = atlas;
    page->name = name != nullptr ? name : "";
    return page;
}

AtlasRegionEntry* AtlasRegionEntry_Create() {
    return new AtlasRegionEntry;
}

Atlas* Atlas_Create(const char* text, size_t length, const char* folder, int32_t rendererObject) {
    if (text == nullptr || length > kSpineMaxFileBytes) return nullptr;
    auto* atlas = new Atlas;
    atlas->rendererObject = rendererObject;
    const std::string base = folder != nullptr ? folder : "";
    const bool separator = !base.empty() && base.back() != '/' && base.back() != '\\';

    AtlasLines lines(text, length);
    PageTextures textures;
    AtlasPageEntry* page = nullptr;
    AtlasPageEntry** pageLink = &atlas->pages;
    AtlasRegionEntry** regionLink = &atlas->regions;
    std::string_view line;
    while (lines.ReadLine(&line)) {
        if (line.empty()) {
            page = nullptr;
            continue;
        }
        if (page == nullptr) {
            const std::string name(line);
            page = AtlasPageEntry_Create(atlas, name.c_str());
            *pageLink = page;
            pageLink = &page->next;
            if (!ReadPageHeader(lines, page)) return AbortAtlas(atlas);
            textures.Give(page, base + (separator ? "/" : "") + name);
            continue;
        }
        AtlasRegionEntry* region = AtlasRegionEntry_Create();
        region->name = std::string(line);
        region->page = page;
        *regionLink = region;
        regionLink = &region->next;
        if (!ReadRegion(lines, region)) return AbortAtlas(atlas);
    }
    return atlas;
}

std::string Atlas_FolderOf(const char* path) {
    const std::string text = path != nullptr ? path : "";
    const size_t separator = text.find_last_of("/\\");
    if (separator == std::string::npos) return std::string();
    if (separator == 0) return text.substr(0, 1);
    return text.substr(0, separator);
}

Atlas* Atlas_CreateFromFile(const char* path, int32_t rendererObject) {
    int32_t length = 0;
    char* data = SpinePlatform_ReadFile(path, &length);
    if (data == nullptr) return nullptr;
    const std::string folder = Atlas_FolderOf(path);
    Atlas* atlas = Atlas_Create(data, size_t(length), folder.c_str(), rendererObject);
    Spine_Free(data);
    return atlas;
}

AtlasRegionEntry* Atlas_FindRegion(const Atlas* atlas, const char* name) {
    if (atlas == nullptr || name == nullptr) return nullptr;
    const std::string_view full(name);
    const size_t slash = full.rfind('/');
    const bool hasShort = slash != std::string_view::npos && slash + 1 < full.size();
    AtlasRegionIndex& index = atlas->regionIndex;
    if (index.head != atlas->regions) {
        index = AtlasRegionIndex();
        index.head = atlas->regions;
    }
    AtlasRegionEntry* next = index.last != nullptr ? index.last->next : atlas->regions;
    for (; next != nullptr; next = next->next) {
        // Names compare as C texts: a name with a NUL byte in it is found by the part before it.
        index.first.try_emplace(std::string_view(next->name.c_str()), AtlasRegionIndex::Place{index.count++, next});
        index.last = next;
        NameIndex_CountVisits(1);
    }
    NameIndex_CountVisits(hasShort ? 2 : 1);
    // The first region in file order named either the name or its part after the last "/".
    const auto found = index.first.find(full);
    const auto foundShort = hasShort ? index.first.find(full.substr(slash + 1)) : index.first.end();
    if (foundShort == index.first.end()) return found != index.first.end() ? found->second.region : nullptr;
    if (found == index.first.end() || foundShort->second.ordinal < found->second.ordinal)
        return foundShort->second.region;
    return found->second.region;
}

void Atlas_Dispose(Atlas* atlas) {
    if (atlas == nullptr) return;
    AtlasPageEntry* page = atlas->pages;
    while (page != nullptr) {
        AtlasPageEntry* next = page->next;
        SpinePlatform_DisposeTexture(page);
        delete page;
        page = next;
    }
    AtlasRegionEntry* region = atlas->regions;
    while (region != nullptr) {
        AtlasRegionEntry* next = region->next;
        delete region;
        region = next;
    }
    delete atlas;
}

} // namespace spine
