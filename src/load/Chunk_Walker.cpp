#include "load/Chunk_Walker.h"

#include "load/Game_PageDecode.h"

#include "audio/Audio_Group.h"
#include "audio/Audio_Sound.h"
#include "audio/Sound_Legacy.h"
#include "core/Console_Output.h"
#include "core/Memory_Manager.h"
#include "resources/Background_Main.h"
#include "world/Camera_Class.h"
#include "resources/Font_Main.h"
#include "resources/Language_Table.h"
#include "resources/Path_Main.h"
#include "scriptobjects/JS_Library.h"
#include "scriptobjects/JS_Setup.h"
#include "builtins/Extension_Package.h"
#include "gfx/GR_Shader.h"
#include "gfx/Window_Helpers.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Timeline_Table.h"
#include "world/Variable_Global_BuiltIn.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

bool (*g_InitVTLFunctions)(GameData& data) = nullptr;

namespace {

// A chunk's tag as a printable C string (tags of a corrupt file may hold any bytes).
void CopyTag(char (&tag)[5], const uint8_t* bytes) {
    std::memcpy(tag, bytes, 4);
    tag[4] = '\0';
}

bool IsTag(const ChunkRange& chunk, const char* tag) {
    return std::memcmp(chunk.tag, tag, 4) == 0;
}

// Walks the chunks after the container header, calling visit(chunk) for each; stops at the
// first chunk whose header or body does not fit the image, or when visit returns false.
template <typename Visit>
bool WalkChunks(GameData& data, Visit&& visit) {
    GameImage image = data.Image();
    uint64_t at = 8;
    while (at < data.size) {
        if (!image.Contains(at, 8)) {
            return Chunk_Fail(data, "FORM", "chunk header at " + std::to_string(at) + " is cut short");
        }
        ChunkRange chunk;
        CopyTag(chunk.tag, data.image + at);
        image.U32(at + 4, &chunk.length);
        if (!image.Contains(at + 8, chunk.length)) {
            return Chunk_Fail(data, chunk.tag,
                              "length " + std::to_string(chunk.length) + " runs past the end of the file");
        }
        chunk.offset = static_cast<uint32_t>(at + 8);
        if (!visit(chunk)) return false;
        at += 8ull + chunk.length;
    }
    return true;
}

// The format level of a header chunk: 800 for "GEN8", 700 for the older tags.
int HeaderFormatNumber(const ChunkRange& chunk) {
    return IsTag(chunk, "GEN8") ? 800 : 700;
}

bool Chunk_Keep(GameData& data, const ChunkRange& chunk) {
    data.kept.push_back(chunk);
    return true;
}

bool Chunk_Nothing(GameData&, const ChunkRange&) {
    return true;
}

bool LoadHeader(GameData& data, const ChunkRange& chunk) {
    std::string error;
    if (!Code_ReadHeader(data.Image(), chunk, data.in_a_window, &data.header, &error)) {
        return Chunk_Fail(data, chunk.tag, error);
    }
    data.has_header = true;
    return true;
}

// Second pass: the header again, the format number of the header's tag, the game's identity
// (game_id, its names and debug_mode, and the id a saved game carries) and what the room tables
// take from it (the id counters and the room order).
bool Code_LoadHeader(GameData& data, const ChunkRange& chunk) {
    data.format_number = HeaderFormatNumber(chunk);
    if (!LoadHeader(data, chunk)) return false;
    Variable_Global_SetGameIdentity(data.header);
    // Script-object mode builds its standard objects at every load, over the global object.
    if (data.header.ScriptObjects()) JS_InitStandardObjects();
    Room_SetLastInstanceID(data.header.last_instance_id);
    Room_SetLastTileID(data.header.last_tile_id);
    Room_LoadOrder(data.header.room_order);
    return true;
}

bool LoadOptions(GameData& data, const ChunkRange& chunk) {
    std::string error;
    int version = data.has_header ? data.header.version : 0;
    const int read = Options_Load(data.options, data.Image(), chunk.offset, chunk.length, version, data.in_a_window, &error);
    if (read < 0) return Chunk_Fail(data, chunk.tag, error);
    if (read > 0) {
        Options_Apply(data.options);
        // Clears with the window colour show the options' colour until a script sets another.
        Window_SetColour(data.options.window_colour);
    }
    return true;
}

// Objects, rooms and timelines: read into checked records, which their tables are built from.
bool LoadObjects(GameData& data, const ChunkRange& chunk) {
    return Object_ReadChunk(data, chunk, &data.objects) && Chunk_Keep(data, chunk) && Object_Load(data);
}

bool LoadRooms(GameData& data, const ChunkRange& chunk) {
    return Room_ReadChunk(data, chunk, &data.rooms) && Chunk_Keep(data, chunk) && Room_LoadChunk(data);
}

bool LoadTimelines(GameData& data, const ChunkRange& chunk) {
    return TimeLine_ReadChunk(data, chunk, &data.timelines) && Chunk_Keep(data, chunk) && TimeLine_Load(data);
}

// A reader's own message already names the chunk ("PATH chunk: ..."); the failure names it once.
bool FailWithReaderMessage(GameData& data, const ChunkRange& chunk, std::string error) {
    const std::string prefix = std::string(chunk.tag) + " chunk: ";
    if (error.compare(0, prefix.size(), prefix) == 0) error.erase(0, prefix.size());
    return Chunk_Fail(data, chunk.tag, error);
}

// Backgrounds and fonts: their records are read at once; the page entries they name are used in
// place in the image (the entry table comes later in the file).
bool LoadBackgrounds(GameData& data, const ChunkRange& chunk) {
    Background_ChunkSource source;
    source.file = std::span<uint8_t>(data.image, data.size);
    source.chunk_offset = chunk.offset;
    source.chunk_size = chunk.length;
    source.version2 = data.header.Version2Mode();
    std::string error;
    if (!Background_LoadChunk(source, &error)) return FailWithReaderMessage(data, chunk, error);
    return true;
}

bool LoadFonts(GameData& data, const ChunkRange& chunk) {
    Font_ChunkSource source;
    source.file = std::span<uint8_t>(data.image, data.size);
    source.chunk_offset = chunk.offset;
    source.chunk_size = chunk.length;
    std::string error;
    if (!Font_LoadChunk(source, &error)) return FailWithReaderMessage(data, chunk, error);
    return true;
}

// Sounds, audio groups and audio data go to the audio system with the new-audio option, else to
// the legacy sound table (which has no audio groups).
bool LoadSounds(GameData& data, const ChunkRange& chunk) {
    std::string error;
    const bool loaded = data.options.Has(OPTION_NEW_AUDIO) ? Audio_Load(data.Image(), chunk.offset, chunk.length, &error)
                                                           : Sound_Init(data.Image(), chunk.offset, chunk.length, &error);
    return loaded || Chunk_Fail(data, chunk.tag, error);
}

bool LoadAudioGroups(GameData& data, const ChunkRange& chunk) {
    std::string error;
    if (!data.options.Has(OPTION_NEW_AUDIO)) return true;
    return AudioGroup_Load(data.Image(), chunk.offset, chunk.length, &error) || Chunk_Fail(data, chunk.tag, error);
}

bool LoadAudioData(GameData& data, const ChunkRange& chunk) {
    std::string error;
    const bool loaded = data.options.Has(OPTION_NEW_AUDIO)
                            ? Audio_WAVs(data.Image(), chunk.offset, chunk.length, 0, &error)
                            : Wave_Init(data.Image(), chunk.offset, chunk.length, &error);
    return loaded || Chunk_Fail(data, chunk.tag, error);
}

// Paths and the language table: read from the image through their checked readers.
bool LoadPaths(GameData& data, const ChunkRange& chunk) {
    Path_ChunkSource source;
    source.file = std::span<const uint8_t>(data.image, data.size);
    source.chunk_offset = chunk.offset;
    source.chunk_size = chunk.length;
    std::string error;
    if (!Path_Load(source, &error)) return FailWithReaderMessage(data, chunk, error);
    return true;
}

bool LoadLanguages(GameData& data, const ChunkRange& chunk) {
    Language_ChunkSource source;
    source.file = std::span<const uint8_t>(data.image, data.size);
    source.chunk_offset = chunk.offset;
    source.chunk_size = chunk.length;
    std::string error;
    if (!Language_Load(source, &error)) return FailWithReaderMessage(data, chunk, error);
    return true;
}

bool LoadExtensions(GameData& data, const ChunkRange& chunk) {
    std::string error;
    return Extension_Load(data.Image(), chunk, &error) || Chunk_Fail(data, chunk.tag, error);
}

// Shaders are compiled on the device as they are read; a damaged entry fails only its shader.
bool LoadShaders(GameData& data, const ChunkRange& chunk) {
    return Shader_Load(data.image, data.size, chunk.offset, chunk.length);
}

// The TXTR pages; whatever was decoded ahead and not taken goes once the pages are loaded (or
// have failed).
bool LoadTexturePages(GameData& data, const ChunkRange& chunk) {
    struct FinishDecoding {
        ~FinishDecoding() { PageDecode_Finish(); }
    } finish;
    return Texture_LoadPages(data, chunk);
}

struct ChunkOwner {
    char tag[5];
    ChunkLoader loader;  // Chunk_Keep: kept for an owner that loads it later
};

// Owners of the chunks of the second pass.
const ChunkOwner kChunkOwners[] = {
    {"GEN8", Code_LoadHeader},  {"GEN7", Code_LoadHeader}, {"GENL", Code_LoadHeader},
    {"OPTN", LoadOptions},      {"LANG", LoadLanguages},   {"EXTN", LoadExtensions},
    {"SOND", LoadSounds},       {"AGRP", LoadAudioGroups}, {"SPRT", Chunk_Keep},
    {"BGND", LoadBackgrounds},  {"PATH", LoadPaths},       {"FONT", LoadFonts},
    {"SCPT", Chunk_Keep},       {"GLOB", Chunk_Keep},      {"SHDR", LoadShaders},
    {"TMLN", LoadTimelines},    {"OBJT", LoadObjects},     {"ROOM", LoadRooms},
    {"TPAG", TPAG_Load},        {"TXTR", LoadTexturePages}, {"AUDO", LoadAudioData},
    {"EMBI", Chunk_Keep},       {"CODE", Chunk_Keep},      {"FUNC", FUNC_Load},
    {"STRG", Chunk_Nothing},    {"VARI", Chunk_Nothing},   {"DAFL", Chunk_Nothing},
    {"HELP", Chunk_Nothing},    {"RASP", Chunk_Nothing},   {"PSPS", Chunk_Nothing},
    {"STAT", Chunk_Nothing},
};

const ChunkOwner* FindOwner(const ChunkRange& chunk) {
    for (const ChunkOwner& owner : kChunkOwners) {
        if (IsTag(chunk, owner.tag)) return &owner;
    }
    return nullptr;
}

// Second pass: hands one chunk to its owner; an unknown tag is logged and fails the pass once
// the walk is over.
bool LoadChunk(GameData& data, const ChunkRange& chunk) {
    const ChunkOwner* owner = FindOwner(chunk);
    if (owner == nullptr) {
        int32_t value;
        data.Image().I32(chunk.offset - 8ull, &value);
        g_DebugConsole->Output("unknown Chunk %s:%d\n", chunk.tag, value);
        data.unknown_chunk = true;
        if (data.error.empty()) data.error = std::string("unknown Chunk ") + chunk.tag;
        return true;
    }
    // The allocation log names the chunk being loaded; the label must outlive the log's use of
    // it, so it is the owner table's own copy of the tag.
    MemoryManager::PushContext(owner->tag);
    const bool loaded = owner->loader(data, chunk);
    MemoryManager::PopContext();
    return loaded;
}

bool FirstPassChunk(GameData& data, const ChunkRange& chunk) {
    if (chunk.length == 0) return true;
    if (IsTag(chunk, "GEN7") || IsTag(chunk, "GEN8") || IsTag(chunk, "GENL")) {
        g_StartupConsole->Output("Get Header Information\n");
        if (!LoadHeader(data, chunk)) return false;
        // Bit 15 of the info flags: script-object mode, with the library installed (removed
        // again by a header without it).
        JS_SetScriptObjectMode(data.header.ScriptObjects());
        // The families read the format level as they register (some members exist at one
        // level only), so it follows the header's tag here as in the second pass.
        data.format_number = HeaderFormatNumber(chunk);
        g_StartupConsole->Output("InitVTLFunctions\n");
        if (g_InitVTLFunctions != nullptr && !g_InitVTLFunctions(data)) {
            return Chunk_Fail(data, chunk.tag, "the built-in functions could not be registered");
        }
        return true;
    }
    if (IsTag(chunk, "CODE")) {
        g_StartupConsole->Output("Code_Load()\n");
        return CODE_Load(data, chunk);
    }
    if (IsTag(chunk, "STRG")) {
        g_StartupConsole->Output("ID_STRG\n");
        return STRG_Load(data, chunk);
    }
    if (IsTag(chunk, "VARI")) {
        g_StartupConsole->Output("VARI_Load()\n");
        return VARI_Load(data, chunk);
    }
    // The pages decode on worker threads while the start-up goes on; the second pass loads them.
    if (IsTag(chunk, "TXTR")) PageDecode_Start(data, chunk);
    return true;
}

}  // namespace

bool Code_Load(GameData& data, uint8_t* image, size_t size) {
    data.image = image;
    data.size = size;
    std::string error;
    if (!Game_CheckContainer(image, size, &error)) return Chunk_Fail(data, "FORM", error + "; nothing was loaded");
    return WalkChunks(data, [&data](const ChunkRange& chunk) { return FirstPassChunk(data, chunk); });
}

bool Code_LoadChunks(GameData& data) {
    g_StartupConsole->Output("initialise everything!\n");
    TimeLine_Init();
    Path_Init();
    Language_Reset();
    Object_Init();
    Room_InitTables();
    Background_Reset();
    Font_Init();
    SoundTable_Reset();
    // A game without shaders must not keep the last game's, whose names lay in its freed image.
    Shader_FreeAll();
    Extension_FreeAll();
    Options_SetDefaults(data.options);
    data.kept.clear();
    data.objects.clear();
    data.rooms.clear();
    data.timelines.clear();
    data.page_entries.clear();
    data.pages.clear();
    data.has_pages = false;
    data.unknown_chunk = false;
    if (data.image == nullptr) return Chunk_Fail(data, "FORM", "there is no game file image");
    std::string error;
    if (!Game_CheckContainer(data.image, data.size, &error)) {
        return Chunk_Fail(data, "FORM", error + "; nothing was loaded");
    }
    // Version-2 mode: the camera table starts anew with the default camera, before the rooms
    // make the cameras of their views.
    if (data.header.Version2Mode()) Camera_CreateDefault();
    bool walked = WalkChunks(data, [&data](const ChunkRange& chunk) {
        g_StartupConsole->Output("Process Chunk: %s   %d\n", chunk.tag, static_cast<int>(chunk.length));
        if (chunk.length == 0) return true;
        return LoadChunk(data, chunk);
    });
    return walked && !data.unknown_chunk;
}

