// Every list a game file holds, a chunk's own record list or one inside a record, is read by one
// reader: a count that runs past the chunk, an offset past the chunk and an offset into another
// chunk are refused with one text whichever chunk the list is in, named after its chunk (and the
// record it lies in) by the load. The readers that go on without what a damaged list names say
// the same text on the debug console instead.
#include "audio/Audio_Group.h"
#include "audio/Audio_Main.h"
#include "audio/Sound_Legacy.h"
#include "builtins/Extension_Package.h"
#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "gamefile/Chunk_Readers.h"
#include "gamefile/Gamefile_Hooks.h"
#include "gfx/GR_Shader.h"
#include "gfx/GR_TPage.h"
#include "resources/Background_Main.h"
#include "resources/Font_Class.h"
#include "resources/Font_Main.h"
#include "resources/Path_Main.h"
#include "resources/Sprite_Main.h"
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"
#include "support/Loaded_Tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using gamefile::Writer;

constexpr uint32_t kCount = 0x10000;

// How a reader answers a damaged list.
enum class Answer {
    FailsTheLoad, // the load fails with "<tag> chunk: <where><text>"
    LogsAndLoads, // the load goes on without what the list names; `line` (with "%s" for
                  // "<where><text>") is on the debug console
};

struct ListedChunk {
    const char* what;
    // Writes the game; returns the section of the chunk the list lies in.
    std::function<int(Writer&)> write;
    // Where the list lies, given the image and the chunk's body (null: at the start of the body).
    std::function<uint32_t(const std::vector<uint8_t>&, uint32_t body)> list;
    // What the reader names before the damaged-list text.
    std::string where;
    // True once the intact game's list has been read.
    std::function<bool(const GameData&)> read;
    bool count = true;   // the count can be damaged
    bool offsets = true; // a list of record offsets (not of numbers or pairs)
    Answer answer = Answer::FailsTheLoad;
    std::string line{};
};

// The record the chunk's first offset names.
uint32_t FirstRecord(const std::vector<uint8_t>& image, uint32_t body) {
    return ImageU32(image, body + 4);
}

gamefile::OptionsDef NewAudio() {
    gamefile::OptionsDef options;
    options.flags |= OPTION_NEW_AUDIO;
    return options;
}

gamefile::FontDef OneGlyphFont() {
    gamefile::FontDef font;
    font.name = "fnt_a";
    font.entry = 0;
    font.glyphs = {{'A'}};
    return font;
}

const gamefile::PageEntryDef kEntry = {.width = 8, .height = 8, .full_width = 8, .full_height = 8};

std::vector<ListedChunk> Chunks() {
    const std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    const gamefile::ExtensionPackageDef package{
        .name = "pkg", .files = {{.file_name = "lib.so", .functions = {{.name = "f", .external_name = "f"}}}}};
    return {
        // Lists of numbers or of fixed-size records: only their counts can be damaged.
        {"GEN8 room order", [](Writer&) { return 0; },
         // Version 16: the room order's count is word 32 of the header.
         [](const std::vector<uint8_t>&, uint32_t body) { return body + 4 * 32; }, "room order: ", nullptr, true,
         false},
        {"OPTN constants", [](Writer& w) { return w.Options({}); },
         [](const std::vector<uint8_t>&, uint32_t body) { return body + 60; }, "constants: ", nullptr, true, false},
        {"FUNC", [](Writer& w) { return w.Functions({}); }, nullptr, "functions: ", nullptr, true, false},
        {"STRG", [](Writer& w) { return w.Strings(); }, nullptr, "",
         [](const GameData& d) { return !d.strings.empty(); }},
        {"CODE",
         [](Writer& w) {
             return w.Code({{.name = "code_a", .bytecode = {0, 0, 0, 0}}});
         },
         nullptr, "", [](const GameData& d) { return d.code.size() == 1; }},
        {"TPAG", [](Writer& w) { return w.PageEntries({kEntry}); }, nullptr, "",
         [](const GameData& d) { return d.page_entries.size() == 1; }},
        {"TXTR", [](Writer& w) { return w.TexturePages({{.png = gamefile::FakePng(4, 4)}}); }, nullptr, "",
         [](const GameData& d) { return d.pages.size() == 1; }},
        {"SCPT", [](Writer& w) { return w.Scripts({{.name = "scr_a", .code_id = 0}}); }, nullptr, "",
         [](const GameData&) { return Script_Number() == 1; }},
        {"GLOB", [](Writer& w) { return w.GlobalCode({0}); }, nullptr, "", nullptr, true, false},
        {"OBJT",
         [](Writer& w) {
             return w.Objects({{.name = "obj_a", .events = {{0, 0, {-1}}}}});
         },
         nullptr, "", [](const GameData& d) { return d.objects.size() == 1; }},
        {"OBJT event lists",
         [](Writer& w) {
             return w.Objects({{.name = "obj_a", .events = {{0, 0, {-1}}}}});
         },
         // Version 16: the event lists follow the record's 20 words (no physics points).
         [](const std::vector<uint8_t>& image, uint32_t body) { return FirstRecord(image, body) + 80; },
         "object 0: event lists: ", [](const GameData& d) { return d.objects[0].events.size() == 1; }},
        {"ROOM", [](Writer& w) { return w.Rooms({{.name = "rm_a"}}); }, nullptr, "",
         [](const GameData& d) { return d.rooms.size() == 1; }},
        {"ROOM instance list",
         [](Writer& w) { return w.Rooms({{.name = "rm_a", .instances = {{.object = 0, .id = 100001}}}}); },
         // Word 12 of the room record names the list.
         [](const std::vector<uint8_t>& image, uint32_t body) {
             return ImageU32(image, FirstRecord(image, body) + 48);
         },
         "room 0: instance list: ", [](const GameData& d) { return d.rooms[0].instances.size() == 1; }},
        {"TMLN", [](Writer& w) { return w.Timelines({{.name = "tl_a", .moments = {{.code_ids = {-1}}}}}); }, nullptr,
         "", [](const GameData& d) { return d.timelines.size() == 1; }},
        {"TMLN moments", [](Writer& w) { return w.Timelines({{.name = "tl_a", .moments = {{.code_ids = {-1}}}}}); },
         [](const std::vector<uint8_t>& image, uint32_t body) { return FirstRecord(image, body) + 4; },
         "timeline 0: ", [](const GameData& d) { return d.timelines[0].moments.size() == 1; }, true, false},
        {"SPRT",
         [](Writer& w) {
             w.PageEntries({kEntry});
             return w.Sprites({{.entries = {0}}});
         },
         nullptr, "", [](const GameData&) { return Sprite_Count() == 1; }},
        {"BGND",
         [](Writer& w) {
             w.PageEntries({kEntry});
             return w.Backgrounds({{.name = "bg_a", .entry = 0}});
         },
         nullptr, "", [](const GameData&) { return Background_Count() == 1; }},
        {"FONT",
         [](Writer& w) {
             w.PageEntries({kEntry});
             return w.Fonts({OneGlyphFont()});
         },
         nullptr, "", [](const GameData&) { return Font_Count() == 1; }},
        {"FONT glyphs",
         [](Writer& w) {
             w.PageEntries({kEntry});
             return w.Fonts({OneGlyphFont()});
         },
         [](const std::vector<uint8_t>& image, uint32_t body) { return FirstRecord(image, body) + 40; },
         "font 0: glyphs: ", [](const GameData&) { return Font_Data(0)->GlyphCount() == 1; }},
        {"PATH",
         [](Writer& w) {
             return w.Paths({{.name = "pth_a", .points = {{0, 0, 100}}}});
         },
         nullptr, "", [](const GameData&) { return Path_Count() == 1; }},
        {"SOND", [](Writer& w) { return w.Sounds({{.name = "snd_a", .file_name = "a.wav"}}); }, nullptr, "",
         [](const GameData&) { return Sound_Count() == 1; }},
        {"SOND (new audio)",
         [](Writer& w) {
             w.Options(NewAudio());
             return w.Sounds({{.name = "snd_a", .file_name = "a.wav"}});
         },
         nullptr, "", [](const GameData&) { return Audio_State().assets.Count() == 1; }},
        {"AGRP (new audio)",
         [](Writer& w) {
             w.Options(NewAudio());
             return w.AudioGroups({"audiogroup_default"});
         },
         nullptr, "", [](const GameData&) { return AudioGroups_Count() == 1; }},
        {"AUDO",
         [wav](Writer& w) {
             w.Sounds({{.name = "snd_a", .file_name = "a.wav"}});
             return w.AudioData({{.bytes = wav}});
         },
         nullptr, "", [](const GameData&) { return Sound_Get(0)->audoData != nullptr; }, true, false},
        {"AUDO entries",
         [wav](Writer& w) {
             w.Sounds({{.name = "snd_a", .file_name = "a.wav"}});
             return w.AudioData({{.bytes = wav}});
         },
         nullptr, "", [](const GameData&) { return Sound_Get(0)->audoData != nullptr; }, false, true,
         Answer::LogsAndLoads, "Sound snd_a has no audio data: %s\n"},
        {"AUDO (new audio)",
         [wav](Writer& w) {
             w.Options(NewAudio());
             w.Sounds({{.name = "snd_a", .file_name = "a.wav"}});
             return w.AudioData({{.bytes = wav}});
         },
         nullptr, "", [](const GameData&) { return Audio_State().assets.Data(0)->audioData != nullptr; }, true, false},
        {"AUDO entries (new audio)",
         [wav](Writer& w) {
             w.Options(NewAudio());
             w.Sounds({{.name = "snd_a", .file_name = "a.wav"}});
             return w.AudioData({{.bytes = wav}});
         },
         nullptr, "", [](const GameData&) { return Audio_State().assets.Data(0)->audioData != nullptr; }, false, true,
         Answer::LogsAndLoads, "Sound snd_a has no audio data: %s\n"},
        {"EXTN", [package](Writer& w) { return w.Extensions({package}); }, nullptr, "",
         [](const GameData&) { return Extension_Packages().size() == 1; }},
        {"EXTN file list", [package](Writer& w) { return w.Extensions({package}); },
         [](const std::vector<uint8_t>& image, uint32_t body) { return FirstRecord(image, body) + 12; },
         "package 0: file list: ", [](const GameData&) { return Extension_Packages()[0]->files.size() == 1; }},
        {"SHDR", [](Writer& w) { return w.Shaders({{.name = "sh_a"}}); }, nullptr, "",
         [](const GameData&) { return Shader_Count() == 1; }, true, true, Answer::LogsAndLoads, "SHDR: %s\n"},
        {"EMBI",
         [](Writer& w) {
             w.PageEntries({kEntry});
             return w.EmbeddedImages({{.name = "img_a", .entry = 0}});
         },
         // After the version word: the count, then {name, page entry} pairs.
         [](const std::vector<uint8_t>&, uint32_t body) { return body + 4; }, "",
         [](const GameData&) { return EmbeddedImage_Count() == 1; }, true, false, Answer::LogsAndLoads, "EMBI: %s\n"},
    };
}

struct Damage {
    const char* what;
    bool offsets; // damages an offset of the list, not its count
    // The word to write (given the chunk's end and the header chunk's body) and the text it is
    // refused with.
    std::function<uint32_t(uint32_t end, uint32_t other)> value;
    std::function<std::string(uint32_t value)> text;
};

const Damage kDamages[] = {
    {"count past the chunk", false, [](uint32_t, uint32_t) { return kCount; },
     [](uint32_t count) { return "count " + std::to_string(count) + " runs past the chunk"; }},
    {"offset past the chunk", true, [](uint32_t end, uint32_t) { return end; },
     [](uint32_t at) { return "record 0 at " + std::to_string(at) + " lies outside the chunk"; }},
    {"offset into another chunk", true, [](uint32_t, uint32_t other) { return other; },
     [](uint32_t at) { return "record 0 at " + std::to_string(at) + " lies outside the chunk"; }},
};

class GameFileDamagedLists : public testing::Test {
protected:
    void SetUp() override {
        savedState_ = g_ErrorState;
        g_ErrorState.headless = true;
        g_ErrorState.showErrors = false;
        // Pages are only listed here; no texture is made of them.
        GamefileHooks hooks = Gamefile_Hooks();
        hooks.createTexturePage = [](const uint8_t*, uint32_t, const TexturePageRecord&) { return int32_t{0}; };
        Gamefile_SetHooks(hooks);
    }
    void TearDown() override {
        LoadedTables_Free();
        GamefileHooks hooks = Gamefile_Hooks();
        hooks.createTexturePage = nullptr;
        Gamefile_SetHooks(hooks);
        Error_ResetState();
        g_ErrorState = savedState_;
    }
    // The whole load: the first pass, the second, the names and the page resources.
    static bool Load(LoadedGame& game) {
        return Code_Load(game.data, game.image.data(), game.image.size()) && LoadGameData(game.data);
    }
    ErrorState savedState_{};
};

TEST_F(GameFileDamagedLists, EveryListIsRefusedWithOneTextWhicheverChunkItLiesIn) {
    for (const ListedChunk& chunk : Chunks()) {
        SCOPED_TRACE(chunk.what);
        Writer writer;
        const int header = writer.Header({});
        const int section = chunk.write(writer);
        const std::vector<uint8_t> intact = writer.Build();
        const uint32_t body = writer.BodyOffset(section);
        const uint32_t end = body + ImageU32(intact, writer.ChunkOffset(section) + 4);
        const uint32_t list = chunk.list ? chunk.list(intact, body) : body;
        const std::string tag = std::string(chunk.what).substr(0, 4);
        {
            LoadedGame game(intact);
            ASSERT_TRUE(Load(game)) << game.data.error;
            if (chunk.read) {
                EXPECT_TRUE(chunk.read(game.data)) << "the intact list is read";
            }
            LoadedTables_Free();
        }
        for (const Damage& damage : kDamages) {
            if (damage.offsets ? !chunk.offsets : !chunk.count) continue;
            SCOPED_TRACE(damage.what);
            std::vector<uint8_t> image = intact;
            const uint32_t value = damage.value(end, writer.BodyOffset(header));
            SetImageU32(image, damage.offsets ? list + 4 : list, value);
            const std::string text = chunk.where + damage.text(value);
            ConsoleCapture console;
            LoadedGame game(image);
            const bool loaded = Load(game);
            switch (chunk.answer) {
            case Answer::FailsTheLoad:
                EXPECT_FALSE(loaded);
                EXPECT_EQ(game.data.error, tag + " chunk: " + text);
                EXPECT_EQ(console.error.text, "Game file error in chunk " + tag + ": " + text + "\n");
                break;
            case Answer::LogsAndLoads: {
                EXPECT_TRUE(loaded) << game.data.error;
                std::string line = chunk.line;
                line.replace(line.find("%s"), 2, text);
                EXPECT_NE(console.debug.text.find(line), std::string::npos) << console.debug.text;
                break;
            }
            }
            LoadedTables_Free();
        }
    }
}

} // namespace
