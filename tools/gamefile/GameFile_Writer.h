// Writes game files: a "FORM" container of chunks, every offset computed by the writer.
//
// A test (or the game's builder) says what the file holds, chunk by chunk and in file order,
// and Build() lays the chunks out and resolves every pointer word: texts go into the strings
// chunk and are referred to by the offset of their first character, list chunks get their
// record offsets, code records their bytecode positions, and the variable and function chunks
// their occurrence chains through the bytecode.
//
//     gamefile::Writer writer;
//     writer.Header({.version = 16, .room_order = {0}});
//     writer.Objects({{.name = "obj_player", .events = {{0, 0, 3}}}});
//     std::vector<uint8_t> image = writer.Build();
#pragma once

#include "gamefile/GameFile_Audio.h"
#include "gamefile/GameFile_Blob.h"
#include "gamefile/GameFile_Extensions.h"
#include "gamefile/GameFile_Layers.h"
#include "gamefile/GameFile_Media.h"
#include "gamefile/GameFile_Sprites.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gamefile {

struct ChunkContext;

// Header chunk ("GEN8", or "GEN7"/"GENL"). The bytecode version decides which fields exist
// and where the room order goes; major version 2 or more is version-2 mode.
struct HeaderDef {
    std::string tag = "GEN8";
    uint8_t debug = 0;
    uint8_t version = 16;
    std::string config = "Default";
    int32_t last_instance_id = 100000;
    int32_t last_tile_id = 10000000;
    int32_t game_id = 0;
    uint64_t value1 = 0, value2 = 0;
    std::string game_name = "game";
    int32_t major = 1;
    int32_t width = 640, height = 480; // version 8+
    uint32_t info_flags = 0;           // version 8+
    std::string display_name = "Game"; // version 10+
    uint64_t value3 = 0;               // version 11+
    uint64_t function_mask = ~0ull;    // version 12+
    int32_t steam_id = 0;              // version 13+
    int32_t debugger_port = 6502;      // version 14+
    std::vector<int32_t> room_order{};
    float game_speed = 60.0f; // version-2 mode, version 14+
};

// Options chunk, in either layout. Flags use the layout-2 bit numbering; layout 1 spreads them
// over its one-word-per-option table.
struct OptionsDef {
    int layout = 2;
    int32_t layout_version = 2; // layout 2 only; anything but 2 is ignored by the reader
    uint32_t flags = 0x10 | 0x200;
    int32_t scale = 100;
    uint32_t window_colour = 0xFFFFFF;
    int32_t colour_depth = 0, resolution = 0, refresh = 0;
    int32_t sync = 0, priority = 0;
    int load_image = -1; // TPAG entry index, -1 none
    int32_t load_alpha = 255;
    std::vector<std::pair<std::string, std::string>> constants{};
};

// One variable or function and the places in the bytecode that use it.
struct Occurrence {
    int entry = 0;     // code entry index
    uint32_t byte = 0; // byte position of the instruction inside that entry's bytecode
};
struct VariableDef {
    std::string name{};
    int32_t scope = -1; // new format only
    int32_t id = 0;     // new format only
    std::vector<Occurrence> uses{};
};
struct VariablesDef {
    int32_t globals = 0, instances = 0, locals = 0; // new format only
    std::vector<VariableDef> variables{};
};
struct FunctionDef {
    std::string name{};
    std::vector<Occurrence> uses{};
};
struct FunctionsDef {
    std::vector<FunctionDef> functions{};
    std::vector<uint8_t> local_tables{}; // new format: raw bytes after the records
};

struct CodeDef {
    std::string name{};
    std::vector<uint8_t> bytecode{}; // whole instruction words; operands of occurrences are filled in
    uint16_t locals = 0, arguments = 0;
    bool present = true;       // false writes a 0 offset for this entry
    uint32_t start_offset = 0; // new format: where the entry starts inside its block (bytes)
};

struct ActionDef {
    int32_t library = 1, action = 603, kind = 7;
    int32_t code_id = -1;
};
struct EventDef {
    int type = 0;
    int sub = 0;
    std::vector<int32_t> code_ids{}; // one action per id; the handler takes the first
};
struct ObjectDef {
    std::string name{};
    int32_t sprite = -1;
    bool visible = true, solid = false, persistent = false;
    int32_t depth = 0;
    int32_t parent = -100;
    int32_t mask = -1;
    bool physics = false, sensor = false; // version 6+
    int32_t shape = 1, group = 0;
    float density = 0.5f, restitution = 0.1f, linear_damping = 0.1f, angular_damping = 0.1f;
    float friction = 0.2f;                // version 9+
    bool awake = true, kinematic = false; // version 9+
    std::vector<std::pair<float, float>> points{};
    int event_types = 13;
    std::vector<EventDef> events{};
    bool present = true;
};

struct RoomBackgroundDef {
    int32_t visible = 0, foreground = 0, index = -1, x = 0, y = 0, tile_x = 1, tile_y = 1;
    int32_t speed_x = 0, speed_y = 0, stretch = 0;
};
struct RoomViewDef {
    int32_t visible = 0, x = 0, y = 0, width = 640, height = 480;
    int32_t port_x = 0, port_y = 0, port_width = 640, port_height = 480;
    int32_t border_x = 32, border_y = 32, speed_x = -1, speed_y = -1, follow = -1;
};
struct RoomInstanceDef {
    int32_t x = 0, y = 0, object = 0, id = 0, creation_code = -1;
    float scale_x = 1, scale_y = 1;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0;
    int32_t pre_create_code = -1;
};
struct RoomTileDef {
    int32_t x = 0, y = 0, background = 0, left = 0, top = 0, width = 16, height = 16, depth = 0;
    int32_t id = 0;
    float scale_x = 1, scale_y = 1;
    uint32_t colour = 0xFFFFFFFF;
};
struct RoomDef {
    std::string name{};
    std::string caption{};
    int32_t width = 640, height = 480, speed = 60, persistent = 0;
    uint32_t colour = 0;
    int32_t show_colour = 1, creation_code = -1;
    uint16_t flags = 0;
    int16_t version = 0;
    int32_t physics = 0;
    int32_t unused[4] = {0, 0, 1024, 768};
    float gravity_x = 0, gravity_y = 10, pixels_to_metres = 0.1f;
    std::vector<RoomBackgroundDef> backgrounds = std::vector<RoomBackgroundDef>(8);
    std::vector<RoomViewDef> views = std::vector<RoomViewDef>(8);
    std::vector<RoomInstanceDef> instances{};
    std::vector<RoomTileDef> tiles{};
    std::vector<LayerDef> layers{}; // version 2+: the layer list, pointed at by the record
    bool present = true;
};

struct TexturePageDef {
    uint32_t flags = 0;
    int32_t extra = 0; // version-2 mode only
    std::vector<uint8_t> png{};
};
struct PageEntryDef {
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t target_x = 0, target_y = 0, target_width = 0, target_height = 0;
    int16_t full_width = 0, full_height = 0;
    int16_t page = 0;
};

// An embedded image: a name and the TPAG entry it uses (-1 none).
struct EmbeddedImageDef {
    std::string name{};
    int entry = -1;
};

// A script: its name and the code entry it runs; `present` false writes an empty slot.
struct ScriptDef {
    std::string name{};
    int32_t code_id = -1;
    bool present = true;
};

struct MomentDef {
    int32_t time = 0;
    int sub = 0;
    std::vector<int32_t> code_ids{};
};
struct TimelineDef {
    std::string name{};
    std::vector<MomentDef> moments{};
};

// A path: its control points {x, y, speed}; `present` false writes an empty slot.
struct PathDef {
    std::string name{};
    uint32_t kind = 0, closed = 1, precision = 4;
    std::vector<std::array<float, 3>> points{};
    bool present = true;
};

// A shader: name, kind and eight source texts (the fifth and sixth are the HLSL vertex and pixel
// programs; "" writes none), attribute names. With `extended` the kind word has bit 31 set and the
// blob version follows the attributes: version 1 adds four blobs (written after the entry; an
// empty one is offset 0), version 2 two more offsets (0). `present` false writes an empty slot.
struct ShaderDef {
    std::string name{};
    int32_t kind = 3;
    std::array<std::string, 8> sources{};
    std::vector<std::string> attributes{};
    bool extended = false;
    uint32_t blob_version = 0;
    std::array<std::vector<uint8_t>, 4> blobs{};
    bool present = true;

    static ShaderDef Hlsl(std::string name, std::string vertex, std::string pixel) {
        ShaderDef shader;
        shader.name = std::move(name);
        shader.sources[4] = std::move(vertex);
        shader.sources[5] = std::move(pixel);
        return shader;
    }
};

// The language table: entry names, and per language its name, region and one text per entry.
struct LanguageDef {
    std::string name{}, region{};
    std::vector<std::string> texts{};
};
struct LanguagesDef {
    uint32_t version = 1;
    std::vector<std::string> entries{};
    std::vector<LanguageDef> languages{};
};

class Writer {
public:
    // Chunks appear in the file in the order these are called. Each returns the chunk's number.
    int Header(const HeaderDef& header);
    int Options(const OptionsDef& options);
    int Strings(); // places the strings chunk here (else it is appended at the end when needed)
    int Variables(const VariablesDef& variables);
    int Functions(const FunctionsDef& functions);
    int Code(const std::vector<CodeDef>& entries);
    int Objects(const std::vector<ObjectDef>& objects);
    int Rooms(const std::vector<RoomDef>& rooms);
    int TexturePages(const std::vector<TexturePageDef>& pages);
    int PageEntries(const std::vector<PageEntryDef>& entries);
    int Timelines(const std::vector<TimelineDef>& timelines);
    // Sprite frames name TPAG entries by index (SpriteDef::entries).
    int Sprites(const std::vector<SpriteDef>& sprites);
    int EmbeddedImages(const std::vector<EmbeddedImageDef>& images, uint32_t version = 1);
    int Scripts(const std::vector<ScriptDef>& scripts);
    // Backgrounds and fonts name their images by TPAG entry index.
    int Backgrounds(const std::vector<BackgroundDef>& backgrounds);
    int Fonts(const std::vector<FontDef>& fonts, const std::array<uint16_t, 256>& characters = DefaultCharacterTable());
    // Sounds ("SOND"), audio groups ("AGRP", names in group order) and audio data ("AUDO"):
    // GameFile_Audio.h.
    int Sounds(const std::vector<SoundDef>& sounds);
    int AudioGroups(const std::vector<std::string>& names);
    int AudioData(const std::vector<AudioEntryDef>& entries);
    int Paths(const std::vector<PathDef>& paths);
    int Shaders(const std::vector<ShaderDef>& shaders);
    int Languages(const LanguagesDef& languages);
    // Extension packages ("EXTN"): GameFile_Extensions.h.
    int Extensions(const std::vector<ExtensionPackageDef>& packages);
    // The global start-up code list ("GLOB"): a count, then that many code entry indices.
    int GlobalCode(const std::vector<int32_t>& code_ids);
    int Raw(const std::string& tag, std::vector<uint8_t> body);

    // Layout choices that follow from the header, settable without one.
    void SetVersion(uint8_t version) { version_ = version; }
    void SetMajor(int32_t major) { major_ = major; }
    uint8_t Version() const { return version_; }
    bool NewFormat() const { return version_ > 14; }
    bool Version2Mode() const { return major_ >= 2; }

    // Adds a text to the string pool (once per distinct text) and refers to it.
    Ref Text(const std::string& text);

    std::vector<uint8_t> Build();

    // After Build(): where chunk `section` starts (its tag) and its body.
    uint32_t ChunkOffset(int section) const { return chunk_offsets_.at(section); }
    uint32_t BodyOffset(int section) const { return chunk_offsets_.at(section) + 8; }
    // After Build(): image offset of a code entry's bytecode, of a TPAG entry, of a string's text.
    uint32_t BytecodeOffset(int entry) const;
    uint32_t PageEntryOffset(int index) const;
    uint32_t TextOffset(const std::string& text) const;

private:
    struct Section {
        std::string tag;
        std::function<void(Blob&, ChunkContext&)> build;
        Blob body;
    };
    int AddSection(const std::string& tag, std::function<void(Blob&, ChunkContext&)> build);
    uint32_t Resolve(const Ref& ref) const;
    void WriteChains(Blob& code_body);

    std::vector<Section> sections_;
    std::vector<std::string> strings_;
    std::map<std::string, int> string_index_;
    uint8_t version_ = 16;
    int32_t major_ = 1;

    // Filled while building.
    int strings_section_ = -1;
    int code_section_ = -1;
    int pages_section_ = -1;
    std::vector<uint32_t> string_locals_;   // text start inside the strings body
    std::vector<uint32_t> bytecode_locals_; // bytecode start inside the code body
    std::vector<uint32_t> page_locals_;     // entry start inside the TPAG body
    std::vector<uint32_t> chunk_offsets_;
    // Occurrence chains to write into the bytecode: (is variable, uses).
    std::vector<std::pair<bool, std::vector<Occurrence>>> chains_;
};

// A texture page stand-in: a PNG signature and an IHDR-shaped header of the given size. Enough
// for loaders that only keep the bytes; not a decodable image.
std::vector<uint8_t> FakePng(uint32_t width, uint32_t height);

// A texture page as a "RAW " block the texture loader reads: the tag, width, height, pixel kind 0,
// then per pixel the bytes red, green, blue, alpha of each 0xAARRGGBB word, rows top-down.
std::vector<uint8_t> RawTexturePage(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

} // namespace gamefile
