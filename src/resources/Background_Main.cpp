// The background table, the BGND chunk reader and backgrounds added at run time.
#include "resources/Background_Main.h"

#include "core/Asset_Table.h"
#include "core/Console_Output.h"
#include "ds/Async_Requests.h"
#include "gamefile/Chunk_Input.h"
#include "gfx/GR_TPage.h"
#include "resources/Resource_Files.h"
#include "resources/Resources_Hooks.h"

#include <cstring>

namespace {

constexpr char kNewBackground[] = "__newbackground%d";
constexpr int32_t kImageLoadedEvent = 60;

// A name shared by several backgrounds answers the first of them.
AssetTable<CBackground> g_Backgrounds(AssetNameOrder::First);

// The request record of a URL load.
struct BackgroundRequest {
    // An index and not a pointer, because the background can be deleted or replaced while the
    // download runs; Background_HttpDone looks it up again.
    int32_t index;
    uint32_t flags; // bit 0 remove back, bit 1 smooth, bit 2 preload
};

std::string ChunkError(int32_t index, const std::string& what) {
    return "background " + std::to_string(index) + ": " + what;
}

bool IsUrl(const char* name) {
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

// A record starts with five words: name offset, transparent, smooth, preload and page entry
// offset. Version-2 files add a data version at byte 20 and, from data version 2 on, the tile set
// from byte 24. The name and the tile frames are returned as pointers into the chunk's memory,
// which must outlive the background. After a failure the record may be partly filled.
bool ReadRecord(const GameImage& chunk, uint32_t offset, bool version2, SBackgroundRecord* record, const char** name,
                std::string* error) {
    uint32_t words[5];
    for (size_t i = 0; i < 5; ++i) {
        // The offset is widened before the addition, so a value near the 32-bit limit cannot wrap
        // round to the start of the file.
        if (!chunk.U32(uint64_t(offset) + i * 4, &words[i])) {
            *error = "record at " + std::to_string(offset) + " runs past the chunk";
            return false;
        }
    }
    if (!chunk.Text(words[0], name)) {
        *error = "name offset does not name a text in the game file";
        return false;
    }
    record->transparent = words[1] != 0;
    record->smooth = words[2] != 0;
    record->preload = words[3] != 0;
    // Offset 0 means a background without an image and is accepted; any other offset must lead to
    // an entry.
    record->entry = words[4] != 0 ? GR_PageEntry_InImage(chunk.Data(), chunk.Size(), words[4]) : nullptr;
    if (words[4] != 0 && !record->entry) {
        *error = "page entry offset " + std::to_string(words[4]) + " does not hold an entry";
        return false;
    }
    if (!version2) return true;
    uint32_t dataVersion = 0;
    if (!chunk.U32(uint64_t(offset) + 20, &dataVersion)) {
        *error = "tile-set version runs past the chunk";
        return false;
    }
    // Older data has no tile set, so the tile fields keep their zeros and TileFrame answers 0.
    if (dataVersion < 2) return true;
    int32_t fields[7] = {};
    uint32_t low = 0, high = 0;
    // These results are not checked because the seven fields end at byte 52: a record too short
    // for them also fails the checked reads at bytes 56 and 60.
    for (size_t i = 0; i < 7; ++i) chunk.I32(uint64_t(offset) + 24 + i * 4, &fields[i]);
    if (!chunk.U32(uint64_t(offset) + 56, &low) || !chunk.U32(uint64_t(offset) + 60, &high)) {
        *error = "tile set runs past the chunk";
        return false;
    }
    record->tileWidth = fields[0];
    record->tileHeight = fields[1];
    record->borderX = fields[2];
    record->borderY = fields[3];
    record->tileColumns = fields[4];
    record->framesPerTile = fields[5];
    record->tileCount = fields[6];
    // The shift binds tighter than the or: a low word of 5 and a high word of 1 give 4294967296 +
    // 5.
    record->frameLength = int64_t(uint64_t(low) | uint64_t(high) << 32);
    const uint8_t* frames = nullptr;
    // The signs are tested first, since a negative count would turn into a huge unsigned one. Two
    // counts below 2^31 times 4 still fit in 64 bits, so the size cannot wrap; 100 tiles of 4
    // frames need 1600 bytes.
    if (record->tileCount < 0 || record->framesPerTile < 0 ||
        !chunk.Block(uint64_t(offset) + 64, uint64_t(record->tileCount) * uint64_t(record->framesPerTile) * 4,
                     &frames)) {
        *error = "tile-frame table of " + std::to_string(record->tileCount) + " x " +
                 std::to_string(record->framesPerTile) + " runs past the chunk";
        return false;
    }
    record->tileFrames = reinterpret_cast<const uint32_t*>(frames);
    return true;
}

// The slot an add fills: a new one for an add, the existing one (made when empty) for a replace.
CBackground* SlotForLoad(int32_t index) {
    // The index must be within the table, which the callers check. An existing background is
    // reused and not cleared, so its old image survives a load that fails.
    if (!g_Backgrounds.Exists(index)) g_Backgrounds.Replace(index, std::make_unique<CBackground>());
    return g_Backgrounds.Data(index);
}

bool QueueUrl(const char* url, int32_t index, bool removeBack, bool smooth, bool preload) {
    // The request belongs to the HTTP client once httpGet returns true, and Background_HttpFree
    // deletes it; after a refusal it is deleted here. Remove back and preload together give flags
    // 1 + 4 = 5.
    auto* request = new BackgroundRequest{index, (removeBack ? 1u : 0u) | (smooth ? 2u : 0u) | (preload ? 4u : 0u)};
    if (Resources_Hooks().httpGet != nullptr &&
        Resources_Hooks().httpGet(url, Background_HttpDone, Background_HttpFree, request))
        return true;
    delete request;
    if (g_DebugConsole) g_DebugConsole->Output("Background: no HTTP client to load %s\n", url);
    return false;
}

int32_t AddFromFile(const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha) {
    std::vector<uint8_t> data;
    // Read before a slot is added, so a missing file returns -1 and leaves the table as it was. A
    // file that can be read but not decoded still gets an index, with an empty background behind
    // it.
    if (!Resource_ReadFile(name, &data)) return -1;
    const int32_t index = Background_AddEmpty();
    g_Backgrounds.Data(index)->LoadData(name, data.data(), data.size(), transparent, smooth, preload, keepAlpha);
    return index;
}

bool ReplaceFromFile(int32_t index, const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha) {
    std::vector<uint8_t> data;
    // Read first here too, so an unreadable file does not fill an empty slot.
    if (!Resource_ReadFile(name, &data)) return false;
    return SlotForLoad(index)->LoadData(name, data.data(), data.size(), transparent, smooth, preload, keepAlpha);
}

} // namespace

void Background_Reset() {
    g_Backgrounds.Clear();
}

bool Background_LoadChunk(const ChunkInput& input, std::string* error) {
    std::string ignored;
    // Callers may pass null; the helpers below write their messages without testing for it.
    if (!error) error = &ignored;
    g_Backgrounds.Clear();
    GameImage chunk;
    std::vector<uint32_t> offsets;
    if (!Chunk_Body(input, &chunk, error) || !chunk.List(&offsets, error)) return false;
    // The table gets the full length of the list, so a background's index is its place in the
    // file. An offset of 0 leaves a gap and does not shift the later ones.
    g_Backgrounds.Resize(int32_t(offsets.size()));
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] == 0) continue;
        SBackgroundRecord record;
        const char* name = nullptr;
        if (!ReadRecord(chunk, offsets[i], input.version2, &record, &name, error)) {
            *error = ChunkError(int32_t(i), *error);
            // One bad record rejects the whole chunk, so no half-filled table is left.
            g_Backgrounds.Clear();
            return false;
        }
        auto background = std::make_unique<CBackground>();
        background->LoadFromChunk(record);
        g_Backgrounds.Place(int32_t(i), std::move(background), name);
    }
    return true;
}

void Background_InitTextures() {
    g_Backgrounds.ForEach([](int32_t, CBackground& background) {
        // The texture comes first because the own page entry stores its id. A background from the
        // game file has no bitmap at this stage, so it gets no texture and keeps its shared entry.
        background.CreateTexture();
        background.MakePageEntry();
    });
}

void Background_Shutdown() {
    g_Backgrounds.ForEach([](int32_t, CBackground& background) { background.FreeTexture(); });
    g_Backgrounds.Clear();
}

int32_t Background_Count() {
    return g_Backgrounds.Count();
}

bool Background_Exists(int32_t index) {
    return g_Backgrounds.Exists(index);
}

CBackground* Background_Data(int32_t index) {
    return g_Backgrounds.Data(index);
}

// Leaves width and height untouched when it returns false.
bool Background_Size(int32_t index, int32_t* width, int32_t* height) {
    const CBackground* background = Background_Data(index);
    if (background == nullptr) return false;
    *width = background->GetWidth();
    *height = background->GetHeight();
    return true;
}

const char* Background_GetName(int32_t index) {
    return g_Backgrounds.Name(index);
}

int32_t Background_Find(const char* name) {
    return g_Backgrounds.Find(name);
}

int32_t Background_AddEmpty() {
    return g_Backgrounds.AppendNumbered(std::make_unique<CBackground>(), kNewBackground);
}

int32_t Background_Add(const char* name, bool removeBack, bool smooth, bool preload) {
    if (!name) return -1;
    if (IsUrl(name)) {
        // The index is given out at once for a background that stays empty until the download is
        // decoded, and it is returned even when no client took the request.
        const int32_t index = Background_AddEmpty();
        QueueUrl(name, index, removeBack, smooth, preload);
        return index;
    }
    // Keeping the image's alpha and removing its back exclude each other, so one flag decides
    // both.
    return AddFromFile(name, removeBack, smooth, preload, !removeBack);
}

bool Background_Replace(int32_t index, const char* name, bool removeBack, bool smooth, bool preload) {
    if (!g_Backgrounds.InRange(index) || !name) return false;
    if (IsUrl(name)) {
        SlotForLoad(index);
        QueueUrl(name, index, removeBack, smooth, preload);
        // False because nothing is loaded yet, whether or not the request was queued. An existing
        // image stays in use until the new one has been decoded.
        return false;
    }
    return ReplaceFromFile(index, name, removeBack, smooth, preload, !removeBack);
}

int32_t Background_AddAlpha(const char* name, bool preload) {
    if (!name) return -1;
    // Asks for both transparency and the image's own alpha, a pair that Background_Add does not
    // offer. The name is not tested for a URL.
    return AddFromFile(name, true, false, preload, true);
}

bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload) {
    if (!g_Backgrounds.InRange(index) || !name) return false;
    return ReplaceFromFile(index, name, true, false, preload, true);
}

bool Background_Delete(int32_t index) {
    return g_Backgrounds.Delete(index);
}

// The source pointer is still used after the append, which relies on the table not moving its
// backgrounds when it grows.
int32_t Background_Duplicate(int32_t index) {
    CBackground* source = g_Backgrounds.Data(index);
    if (!source) return -1;
    const int32_t copy = Background_AddEmpty();
    CBackground* background = g_Backgrounds.Data(copy);
    background->Assign(*source);
    // Assign may have left the copy on the shared page entry; this gives it pixels of its own,
    // which SetAlphaFrom needs. If the bitmap was copied already, the call does nothing.
    background->MakeBitmap();
    return copy;
}

bool Background_Assign(int32_t destination, int32_t source) {
    CBackground* from = g_Backgrounds.Data(source);
    if (!from || !g_Backgrounds.InRange(destination)) return false;
    // Must come before Assign, which would clear its own source.
    if (destination == source) return true;
    SlotForLoad(destination)->Assign(*from);
    return true;
}

// The map is filled and the event returned for a failed download too, so the game hears of both
// outcomes. The request record is only read here and is freed by Background_HttpFree.
int32_t Background_HttpDone(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapId) {
    const auto* details = static_cast<const BackgroundRequest*>(userData);
    const int32_t size = request->received.load();
    *mapId = Async_ImageLoadedMap(request, details->index);
    CBackground* background = g_Backgrounds.Data(details->index);
    // The received size must also fit the buffer before it is used as a length. A background
    // deleted in the meantime gives null, and the data is then ignored.
    if (request->httpStatus == 200 && size > 0 && request->buffer && size <= request->bufferSize && background) {
        const bool removeBack = (details->flags & 1u) != 0;
        background->LoadData(request->url, request->buffer, size_t(size), removeBack, (details->flags & 2u) != 0,
                             (details->flags & 4u) != 0, !removeBack);
    }
    return kImageLoadedEvent;
}

void Background_HttpFree(HTTP_REQ_CONTEXT* request) {
    delete static_cast<BackgroundRequest*>(request->userData);
    // Set to null so that a second call would delete nothing.
    request->userData = nullptr;
}
