// Writes the seed corpus of the game-file fuzz target: small game files that reach every chunk
// reader of the walker, in the old and the new record formats.
//
//     gamefile_fuzz_seeds <folder>
#include "gamefile/GameFile_Writer.h"

#include <cstdio>
#include <string>

namespace {

// Each word is split low byte first, so 0xC0050000 is stored as 00 00 05 C0 whatever the host's
// byte order. Word n starts at byte 4n, which is the unit the `uses` offsets below count in.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : words) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    }
    return bytes;
}

// The content is the same for every call; the arguments change just the header version, the major
// number and the options layout. Records refer to one another by position, so inserting or
// reordering one means updating the indices that point at it.
std::vector<uint8_t> FullGame(uint8_t version, int32_t major, int options_layout) {
    using namespace gamefile;
    Writer writer;
    writer.Header({.version = version, .major = major, .room_order = {0, 1}});
    writer.Options({.layout = options_layout, .load_image = 0, .constants = {{"@@SleepMargin", "5"}, {"K", "1"}}});
    writer.Code({{.name = "vtl_Object_obj_a_Create_0",
                  .bytecode = Words({0xC0050000, 0xA0000000, 0xD9020001, 0, 0xC0050000, 0xA0000000, 0x9D000000})},
                 {.name = "vtl_Script_s", .bytecode = Words({0xD9020000, 0, 0x9D000000})}});
    // The use offsets have to land on words of the bytecode above: in code entry 0, bytes 0 and 16
    // are words 0 and 4, the two 0xC0050000 words.
    writer.Variables({.globals = 1,
                      .instances = 1,
                      .locals = 0,
                      .variables = {{.name = "hp", .scope = -1, .id = 0, .uses = {{0, 0}, {0, 16}}}}});
    // Byte 8 of entry 0 is its third word, 0xD9020001, and byte 0 of entry 1 is its first,
    // 0xD9020000.
    writer.Functions({.functions = {{.name = "instance_create", .uses = {{0, 8}, {1, 0}}}}});
    writer.Objects({{.name = "obj_a", .events = {{0, 0, {0}}}}, {.name = "obj_b", .parent = 0}});
    writer.Rooms(
        {{.name = "rm_a", .instances = {{.x = 4, .y = 8, .object = 0, .id = 100001}}, .tiles = {{.id = 10000001}}}});
    // Code id 1 is the second entry above, vtl_Script_s; the event of obj_a uses entry 0.
    writer.Timelines({{.name = "tl", .moments = {{.time = 5, .code_ids = {1}}}}});
    writer.PageEntries({{.width = 4, .height = 4, .page = 0}, {.page = 3}});
    writer.TexturePages({{.png = FakePng(4, 4)}});
    writer.Extensions({{.name = "pkg",
                        .files = {{.file_name = "ext.so",
                                   .init_function = "ext_init",
                                   .functions = {{.name = "ext_init", .id = 0, .external_name = "Init"},
                                                 {.name = "ext_text",
                                                  .id = 2,
                                                  .result_type = 1,
                                                  .external_name = "Text",
                                                  .argument_types = {1, 2}}}},
                                  {.present = false}}},
                       {.present = false}});
    writer.Raw("GLOB", Words({1, 1}));
    writer.Raw("SPRT", {});
    writer.Strings();
    return writer.Build();
}

// The folder must already exist, since fopen creates no directories. An existing file is
// overwritten.
bool Save(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes) {
    std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // too, because buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    gamefile::Writer minimal;
    minimal.Header({.version = 7, .room_order = {0}});
    gamefile::Writer gen7;
    gen7.Header({.tag = "GEN7", .version = 13});
    gen7.Options({.layout = 1});
    // The chain stops at the first failed save, so later seeds are not written while earlier ones
    // stay in the folder.
    bool ok = Save(folder, "minimal.win", minimal.Build()) && Save(folder, "gen7.win", gen7.Build()) &&
              Save(folder, "new_format.win", FullGame(16, 2, 2)) &&
              Save(folder, "old_format.win", FullGame(14, 1, 1)) && Save(folder, "version5.win", FullGame(5, 1, 2));
    if (!ok) std::fprintf(stderr, "could not write the seeds to %s\n", folder.c_str());
    return ok ? 0 : 1;
}
