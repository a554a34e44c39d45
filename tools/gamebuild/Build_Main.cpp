// The game builder's program: builds one game from the description linked into it.
//
//     <builder> <game file> <side folder> <header> <link source>
//
// writes the game file, the side files (audio groups, music) into the side folder, the header of
// index and slot constants and the link source that embeds the game file. A file whose bytes do
// not change is left untouched, so an unchanged description rebuilds nothing downstream.
#include "Build_Fail.h"
#include "Build_Game.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gamebuild {
// The description of the game this builder is linked with.
GameDescription Game_Description();
} // namespace gamebuild

namespace {

void WriteIfChanged(const std::string& path, const std::vector<uint8_t>& bytes) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes) return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.good()) gamebuild::Fail("cannot write " + path);
}

void WriteIfChanged(const std::string& path, const std::string& text) {
    WriteIfChanged(path, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <game file> <side folder> <header> <link source>\n", argv[0]);
        return 2;
    }
    const std::string game_file = argv[1], side_folder = argv[2], header = argv[3], link_source = argv[4];
    const gamebuild::GameDescription game = gamebuild::Game_Description();
    const gamebuild::BuildResult built = gamebuild::BuildGame(game);
    WriteIfChanged(game_file, built.game_file);
    for (const gamebuild::BuiltFile& file : built.side_files) WriteIfChanged(side_folder + "/" + file.name, file.bytes);
    WriteIfChanged(header, gamebuild::GenerateHeader(game, built));
    WriteIfChanged(link_source, gamebuild::GenerateLinkSource(game, built, game_file));
    return 0;
}
