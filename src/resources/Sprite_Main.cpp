// The sprite table. Names are held by the table (each in its own block, so a sprite's name
// pointer stays valid while the table grows).
#include "resources/Sprite_Main.h"

#include "resources/Resources_Hooks.h"
#include "resources/Sprite_Skeleton.h"

#include "core/Asset_Table.h"
#include "core/Console_Output.h"
#include "ds/Async_Requests.h"
#include "gamefile/Chunk_Input.h"
#include "platform/File_System.h"
#include "resources/Bitmap_Grab.h"
#include "resources/Sprite_Load.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

// The name index answers a name with the sprite that took it last: entering a name again
// replaces the index's entry. Deleting that sprite leaves the name to the one that took it
// before.
using SpriteTable = AssetTable<CSprite>;
constexpr AssetNameOrder kSpriteNames = AssetNameOrder::Last;

SpriteTable& Sprites() {
    static SpriteTable table(kSpriteNames);
    return table;
}

// The sprite takes its slot's index and name.
void NameSprite(int32_t index) {
    CSprite* sprite = Sprites().Data(index);
    sprite->index = index;
    sprite->name = Sprites().NameText(index);
}

// Puts a new empty sprite into an empty slot in range; it keeps the slot's (missing) name.
void PlaceSprite(int32_t index) {
    Sprites().Replace(index, std::make_unique<CSprite>());
    NameSprite(index);
}

// Appends a slot named "__newsprite<index>" with an empty sprite.
int32_t AddSlot() {
    const int32_t index = Sprites().AppendNumbered(std::make_unique<CSprite>(), "__newsprite%d");
    NameSprite(index);
    return index;
}

constexpr int32_t kSpriteMainImageLoadedEvent = 60;

// The request record of a URL load.
struct SpriteRequest {
    int32_t index;
    int32_t frames;
    int32_t x_origin;
    int32_t y_origin;
    uint32_t flags; // bit 0 precise, bit 1 transparent, bit 2 smooth, bit 3 preload
};

bool SpriteMainIsUrl(const char* name) {
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

bool IsVectorFile(const char* name) {
    return strcasecmp(Filename_Ext(name).c_str(), ".zos") == 0;
}

void QueueUrl(const char* url, const SpriteRequest& details) {
    auto* request = new SpriteRequest(details);
    if (Resources_Hooks().httpGet != nullptr &&
        Resources_Hooks().httpGet(url, Sprite_HttpDone, Sprite_HttpFree, request))
        return;
    delete request;
    g_DebugConsole->Output("Sprite: no HTTP client to load %s\n", url);
}

uint32_t RequestFlags(bool precise, bool transparent, bool smooth, bool preload) {
    return (precise ? 1u : 0u) | (transparent ? 2u : 0u) | (smooth ? 4u : 0u) | (preload ? 8u : 0u);
}

// The slot a load fills, made when empty; the sprite keeps the slot's index and name.
CSprite* SpriteSlotForLoad(int32_t index) {
    if (!Sprites().Exists(index)) PlaceSprite(index);
    return Sprites().Data(index);
}

// A message is cut at 371 characters.
std::string ChunkError(int32_t index, const char* name, const std::string& what) {
    char buffer[372];
    if (index < 0)
        std::snprintf(buffer, sizeof buffer, "%s", what.c_str());
    else
        std::snprintf(buffer, sizeof buffer, "sprite %d \"%s\": %s", index, name ? name : "", what.c_str());
    return buffer;
}

} // namespace

int32_t Sprite_Count() {
    return Sprites().Count();
}

bool Sprite_Exists(int32_t index) {
    return Sprites().Exists(index);
}

CSprite* Sprite_Data(int32_t index) {
    return Sprites().Data(index);
}

const char* Sprite_GetName(int32_t index) {
    return Sprites().Name(index);
}

int32_t Sprite_Find(const char* name) {
    return Sprites().Find(name);
}

void Sprite_FreeAll() {
    Sprites().Clear();
}

void Sprite_Init() {
    Sprite_FreeAll();
}

void Sprite_Shutdown() {
    // The sprites let go of their names before the table frees the names and then the sprites.
    Sprites().ForEach([](int32_t, CSprite& sprite) { sprite.name = nullptr; });
    Sprite_FreeAll();
}

bool Sprite_Load(const ChunkInput& input, std::string* error) {
    std::string ignored;
    if (error == nullptr) error = &ignored;
    GameImage chunk;
    std::vector<uint32_t> records;
    if (!Chunk_Body(input, &chunk, error) || !chunk.List(&records, error)) {
        Sprite_Init();
        *error = ChunkError(-1, nullptr, *error);
        return false;
    }
    const auto count = static_cast<uint32_t>(records.size());

    // The table is built aside and only takes the records once every one of them has been read.
    SpriteTable loaded(kSpriteNames);
    loaded.Resize(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record_offset = records[i];
        if (record_offset == 0) continue;
        auto sprite = std::make_unique<CSprite>();
        std::string what;
        // The name, when the record's first word lies inside the chunk and names a text.
        uint32_t name_offset = 0;
        const char* name = nullptr;
        if (chunk.U32(record_offset, &name_offset)) chunk.Text(name_offset, &name);
        if (!Sprite_ReadRecord(sprite.get(), chunk, input.version2, record_offset, &what)) {
            *error = ChunkError(static_cast<int32_t>(i), name, what);
            Sprite_Init();
            return false;
        }
        loaded.Place(static_cast<int32_t>(i), std::move(sprite), name);
    }
    Sprites() = std::move(loaded);
    // The skeletons of kind-2 records, once every record has been read and named.
    Sprites().ForEach([](int32_t index, CSprite& sprite) {
        NameSprite(index);
        Sprite_BuildSkeleton(&sprite);
    });
    return true;
}

bool Sprite_Delete(int32_t index) {
    return Sprites().Delete(index);
}

int32_t Sprite_AddEmpty() {
    return AddSlot();
}

int32_t Sprite_Duplicate(int32_t index) {
    if (!Sprite_Exists(index)) return -1;
    int32_t copy = AddSlot();
    CSprite* sprite = Sprites().Data(copy);
    sprite->Assign(*Sprites().Data(index));
    // A copy of a sprite whose frames lie on the game file's texture pages gets frames of its own,
    // read back from the pages, so that it can be changed like any sprite made at run time.
    if (sprite->bitmaps.empty() && sprite->HasSharedPageEntries() && sprite->BitmapsFromPages()) {
        const std::vector<TPageEntry*> pages = std::move(sprite->page_entries);
        sprite->page_entries.clear();
        sprite->CreateTextures();
        sprite->MakePageEntries();
        // A page that holds a frame at a reduced scale gave a smaller bitmap: its entry draws it
        // at the size of the source's frame.
        for (size_t i = 0; i < pages.size() && i < sprite->owned_entries.size(); ++i) {
            TPageEntry& entry = sprite->owned_entries[i];
            const int32_t scale = pages[i] != nullptr ? Bitmap_PageScale(*pages[i]) : 1;
            entry.target_width = entry.untrimmed_width = int16_t(entry.target_width * scale);
            entry.target_height = entry.untrimmed_height = int16_t(entry.target_height * scale);
        }
    }
    NameSprite(copy);
    return copy;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
    if (!Sprite_Exists(source) || !Sprites().InRange(destination)) return false;
    if (destination == source) return true;
    SpriteSlotForLoad(destination)->Assign(*Sprites().Data(source));
    NameSprite(destination);
    return true;
}

int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool transparent, bool smooth, bool preload,
                   int32_t x_origin, int32_t y_origin) {
    if (name == nullptr) return -1;
    const int32_t index = AddSlot();
    if (SpriteMainIsUrl(name)) {
        QueueUrl(name, {index, frames, x_origin, y_origin, RequestFlags(precise, transparent, smooth, preload)});
        return index;
    }
    CSprite* sprite = Sprites().Data(index);
    // A ".zos" file (any case) holds vector data; anything else is an image.
    const bool loaded = IsVectorFile(name) ? sprite->LoadFromFile(name, x_origin, y_origin)
                                           : sprite->LoadFromName(name, frames, precise, transparent, smooth, x_origin,
                                                                  y_origin, !transparent);
    if (!loaded) {
        Sprites().RemoveLast(); // the add failed: its slot goes
        return -1;
    }
    NameSprite(index);
    return index;
}

bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool transparent, bool smooth,
                    bool preload, int32_t x_origin, int32_t y_origin) {
    if (!Sprites().InRange(index) || name == nullptr) return false;
    CSprite* sprite = SpriteSlotForLoad(index);
    if (SpriteMainIsUrl(name)) {
        QueueUrl(name, {index, frames, x_origin, y_origin, RequestFlags(precise, transparent, smooth, preload)});
        return false;
    }
    return sprite->LoadFromName(name, frames, precise, transparent, smooth, x_origin, y_origin, !transparent);
}

int32_t Sprite_AddAlpha(const char* name, int32_t frames, bool precise, bool preload, int32_t x_origin,
                        int32_t y_origin) {
    (void)preload; // a loaded image is always preloaded
    if (name == nullptr) return -1;
    const int32_t index = AddSlot();
    if (!Sprites().Data(index)->LoadFromName(name, frames, precise, true, false, x_origin, y_origin, true)) {
        Sprites().RemoveLast(); // the add failed: its slot goes
        return -1;
    }
    return index;
}

bool Sprite_ReplaceAlpha(int32_t index, const char* name, int32_t frames, bool precise, bool preload, int32_t x_origin,
                         int32_t y_origin) {
    (void)preload;
    if (!Sprites().InRange(index) || name == nullptr) return false;
    return SpriteSlotForLoad(index)->LoadFromName(name, frames, precise, true, false, x_origin, y_origin, true);
}

int32_t Sprite_HttpDone(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapId) {
    const auto* details = static_cast<const SpriteRequest*>(userData);
    const int32_t size = request->received.load();
    *mapId = Async_ImageLoadedMap(request, details->index);
    CSprite* sprite = Sprite_Data(details->index);
    if (request->httpStatus != 200 || size <= 0 || request->buffer == nullptr || size > request->bufferSize ||
        sprite == nullptr)
        return kSpriteMainImageLoadedEvent;
    const bool transparent = (details->flags & 2u) != 0;
    if (!sprite->LoadData(request->buffer, size_t(size), details->frames, (details->flags & 1u) != 0, transparent,
                          (details->flags & 4u) != 0, details->x_origin, details->y_origin, !transparent))
        g_DebugConsole->Output("Failed to decode data in Sprite_Add %s\n", request->url ? request->url : "");
    return kSpriteMainImageLoadedEvent;
}

void Sprite_HttpFree(HTTP_REQ_CONTEXT* request) {
    delete static_cast<SpriteRequest*>(request->userData);
    request->userData = nullptr;
}
