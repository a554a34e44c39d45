// The loaded game file and what the chunk walker keeps of it.
//
// The image stays in memory for the whole run: records, names and texts kept here point into
// it, and loaders patch it in place (occurrence chains, texture-page entries). A chunk that its
// owner reads again later in the load (the scripts and the global code at name resolution, the
// sprites and embedded images after the walk, ...) is kept as a range for it.
#pragma once

#include "core/Code_Entry.h"
#include "gamefile/Chunk_Input.h"
#include "gamefile/Chunk_Records.h"
#include "gamefile/Game_Image.h"
#include "gamefile/Game_Options.h"

#include <cstdint>
#include <string>
#include <vector>

// Handed over by the compiled game half: the embedded game file and the names through which
// compiled code reaches variables and functions.
struct VariableRef {
    const char* name;
    int32_t id; // -1: a built-in variable
};
struct FunctionRef {
    const char* name;
    int32_t id;
};
struct CodeLinkRecord {
    const uint8_t* image = nullptr; // embedded game file, null when none
    uint32_t image_size = 0;
    int32_t global_count = 0;
    int32_t instance_count = 0;
    int32_t function_count = 0;
    VariableRef** variables = nullptr;                 // null-ended
    FunctionRef** functions = nullptr;                 // null-ended
    const CompiledCodeEntry* function_table = nullptr; // in code-entry order
    void* stack_trace_head = nullptr;
};

struct GameHeader {
    char tag[5] = {};
    uint8_t debug = 0;
    uint8_t version = 0;
    const char* config = nullptr;
    int32_t last_instance_id = 0;
    int32_t last_tile_id = 0;
    int32_t game_id = 0;
    uint64_t value1 = 0, value2 = 0;
    const char* game_name = nullptr;
    int32_t major = 0;
    int32_t width = 0, height = 0;
    uint32_t info_flags = 0;
    const char* display_name = nullptr;
    uint64_t value3 = 0;
    uint64_t function_mask = ~0ull;
    int32_t steam_id = 0;
    int32_t debugger_port = 0;
    std::vector<int32_t> room_order;
    bool has_game_speed = false;
    float game_speed = 0;

    bool NewFormats() const { return version > 14; }
    bool Version2Mode() const { return major >= 2; }
    bool ScriptObjects() const { return (info_flags & 0x8000) != 0; }
};

struct CodeEntry {
    const char* name = nullptr;
    uint32_t record = 0;   // 0: no entry at this index
    uint32_t bytecode = 0; // start of the bytecode (of its block in the new format)
    uint32_t length = 0;
    uint16_t locals = 0, arguments = 0;
    uint32_t block_offset = 0; // new format: where this entry starts inside its block
};

struct VariableRecord {
    const char* name = nullptr;
    int32_t scope = 0; // new format only
    int32_t id = 0;    // new format only
    uint32_t occurrences = 0;
    uint32_t first = 0;
};

struct FunctionRecord {
    const char* name = nullptr;
    uint32_t occurrences = 0;
    uint32_t first = 0;
};

struct TexturePageRecord {
    uint32_t flags = 0;
    int32_t extra = 0;
    uint32_t data = 0;  // PNG bytes
    uint32_t limit = 0; // bytes a decoder may read from `data`
    int32_t texture = -1;
};

struct GameData {
    uint8_t* image = nullptr;
    size_t size = 0;
    bool owns_image = false;
    std::string file_name;
    bool in_a_window = false;

    bool has_header = false;
    GameHeader header;
    int format_number = 0; // 700 for "GEN7"/"GENL" headers, else 800

    std::vector<const char*> strings; // null for an empty slot

    bool has_code = false;
    std::vector<CodeEntry> code;

    bool has_variables = false;
    int32_t global_count = 0, instance_count = 0, local_count = 0; // new format
    std::vector<VariableRecord> variables;
    bool has_functions = false;
    std::vector<FunctionRecord> functions;
    ChunkRange code_locals; // new format: the per-code local tables after the FUNC records

    GameOptions options;

    std::vector<uint32_t> page_entries; // TPAG: offsets of the 22-byte entries, 0 none
    bool has_pages = false;
    std::vector<TexturePageRecord> pages;

    // Checked records of the object, room and timeline chunks, for the tables built from them.
    std::vector<ObjectRecord> objects;
    std::vector<RoomRecord> rooms;
    std::vector<TimelineRecord> timelines;

    std::vector<ChunkRange> kept; // chunks whose owners load them later
    bool unknown_chunk = false;
    std::string error; // the first load failure

    // The debug-information file, when one was read.
    uint8_t* debug_image = nullptr;
    size_t debug_size = 0;
    ChunkRange debug_info, debug_scripts, debug_instances;
    uint32_t debug_instance_count = 0;

    CodeLinkRecord* link = nullptr;

    GameImage Image() const { return GameImage(image, size); }
    // What a reader of `chunk` is handed: the image, the chunk, what the header and options read
    // so far say, and this game.
    ChunkInput Input(const ChunkRange& chunk);
    const ChunkRange* FindKept(const char* tag) const;
};

// The process-wide game data of the running game.
GameData& Game_Data();
