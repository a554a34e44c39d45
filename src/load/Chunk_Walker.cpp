#include "load/Chunk_Walker.h"

#include "load/Game_PageDecode.h"

#include "audio/Audio_Chunks.h"
#include "audio/Sound_Legacy.h"
#include "builtins/Extension_Package.h"
#include "core/Console_Output.h"
#include "core/Error_Runtime.h"
#include "core/Memory_Manager.h"
#include "core/Support_Timer.h"
#include "core/Variable_List.h"
#include "gfx/GR_Shader.h"
#include "gfx/Window_Helpers.h"
#include "gfx/Window_Main.h"
#include "load/Load_Hooks.h"
#include "render/Camera_Class.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Language_Table.h"
#include "resources/Path_Main.h"
#include "scriptobjects/JS_Library.h"
#include "scriptobjects/JS_Setup.h"
#include "world/Collision_Instance.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Timeline_Table.h"
#include "world/Variable_Global_BuiltIn.h"

#include <algorithm>
#include <cstring>
#include <string>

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

// Hands one chunk to its reader; a failure is reported here, naming the chunk, for every reader.
bool ReadChunk(GameData& data, ChunkReader reader, const ChunkRange& chunk) {
    std::string error;
    return reader(data.Input(chunk), &error) || Chunk_Fail(data, chunk.tag, error);
}

// Kept for an owner that loads it later.
bool Chunk_Keep(const ChunkInput& input, std::string*) {
    input.game->kept.push_back(input.chunk);
    return true;
}

bool Chunk_Nothing(const ChunkInput&, std::string*) {
    return true;
}

// Second pass: the header again, the format number of the header's tag, the game's identity
// (game_id, its names and debug_mode, and the id a saved game carries) and what the room tables
// take from it (the id counters and the room order).
bool Code_LoadHeader(const ChunkInput& input, std::string* error) {
    GameData& data = *input.game;
    data.format_number = HeaderFormatNumber(input.chunk);
    if (!Code_ReadHeader(input, error)) return false;
    Variable_Global_SetGameIdentity(data.header);
    // Script-object mode builds its standard objects at every load, over the global object.
    if (data.header.ScriptObjects()) JS_InitStandardObjects();
    Room_SetLastInstanceID(data.header.last_instance_id);
    Room_SetLastTileID(data.header.last_tile_id);
    Room_LoadOrder(data.header.room_order);
    return true;
}

// What follows the game's options once the walk is over (their defaults when the file has no
// options chunk): the collision spatial index and its box rounding, the missing-variable rule,
// whether every error is fatal, whether error dialogs show (which undoes "-noerrors") and whether
// Alt+Enter switches full screen; the "@@SleepMargin" constant (read after options.ini and the
// command line, so it wins over both); and, once a chunk was read, the window colour, which
// clears show until a script sets another.
void HandOnOptions(const GameOptions& options) {
    Collision_SetTreeMode(options.Has(OPTION_SPATIAL_INDEX), options.Has(OPTION_BOX_ROUNDING));
    VariableList_SetMissingIsError(options.Has(OPTION_MISSING_VARIABLES_ARE_ERRORS));
    g_ErrorState.abortOnAllErrors = options.Has(OPTION_ABORT_ON_ALL_ERRORS);
    g_ErrorState.showErrors = options.show_errors;
    g_Window.allowFullscreenToggle = options.Has(OPTION_ALT_ENTER);
    if (options.sleep_margin_given) Timing_SetSleepMargin(options.sleep_margin);
    if (options.read) Window_SetColour(options.window_colour);
}

struct ChunkOwner {
    char tag[5];
    ChunkReader reader;
};

// Owners of the chunks of the second pass. Backgrounds and fonts use the page entries they name
// in place in the image (the entry table comes later in the file); sprites and embedded images
// are read once the walk has listed the entries.
// clang-format off
const ChunkOwner kChunkOwners[] = {
    {"GEN8", Code_LoadHeader},       {"GEN7", Code_LoadHeader},           {"GENL", Code_LoadHeader},
    {"OPTN", Options_Load},          {"LANG", Language_Load},             {"EXTN", Extension_Load},
    {"SOND", Audio_LoadSoundChunk},  {"AGRP", Audio_LoadGroupChunk},      {"SPRT", Chunk_Keep},
    {"BGND", Background_LoadChunk},  {"PATH", Path_Load},                 {"FONT", Font_LoadChunk},
    {"SCPT", Chunk_Keep},            {"GLOB", Chunk_Keep},                {"SHDR", Shader_Load},
    {"TMLN", TimeLine_Load},         {"OBJT", Object_Load},               {"ROOM", Room_LoadChunk},
    {"TPAG", TPAG_Load},             {"TXTR", PageDecode_LoadPages},      {"AUDO", Audio_LoadDataChunk},
    {"EMBI", Chunk_Keep},            {"CODE", Chunk_Keep},                {"FUNC", FUNC_Load},
    {"STRG", Chunk_Nothing},         {"VARI", Chunk_Nothing},             {"DAFL", Chunk_Nothing},
    {"HELP", Chunk_Nothing},         {"RASP", Chunk_Nothing},             {"PSPS", Chunk_Nothing},
    {"STAT", Chunk_Nothing},
};
// clang-format on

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
    const bool loaded = ReadChunk(data, owner->reader, chunk);
    MemoryManager::PopContext();
    return loaded;
}

bool FirstPassChunk(GameData& data, const ChunkRange& chunk) {
    if (chunk.length == 0) return true;
    if (IsTag(chunk, "GEN7") || IsTag(chunk, "GEN8") || IsTag(chunk, "GENL")) {
        g_StartupConsole->Output("Get Header Information\n");
        if (!ReadChunk(data, Code_ReadHeader, chunk)) return false;
        // Bit 15 of the info flags: script-object mode, with the library installed (removed
        // again by a header without it).
        JS_SetScriptObjectMode(data.header.ScriptObjects());
        // The families read the format level as they register (some members exist at one
        // level only), so it follows the header's tag here as in the second pass.
        data.format_number = HeaderFormatNumber(chunk);
        g_StartupConsole->Output("InitVTLFunctions\n");
        if (Load_Hooks().initVTLFunctions != nullptr && !Load_Hooks().initVTLFunctions(data)) {
            return Chunk_Fail(data, chunk.tag, "the built-in functions could not be registered");
        }
        return true;
    }
    if (IsTag(chunk, "CODE")) {
        g_StartupConsole->Output("Code_Load()\n");
        return ReadChunk(data, CODE_Load, chunk);
    }
    if (IsTag(chunk, "STRG")) {
        g_StartupConsole->Output("ID_STRG\n");
        return ReadChunk(data, STRG_Load, chunk);
    }
    if (IsTag(chunk, "VARI")) {
        g_StartupConsole->Output("VARI_Load()\n");
        return ReadChunk(data, VARI_Load, chunk);
    }
    // The pages decode on worker threads while the start-up goes on; the second pass loads them.
    if (IsTag(chunk, "TXTR")) PageDecode_Start(data, chunk);
    return true;
}

} // namespace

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
    if (!walked || data.unknown_chunk) return false;
    HandOnOptions(data.options);
    return true;
}
