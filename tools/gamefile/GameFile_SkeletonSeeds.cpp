// Writes kind-2 (skeleton) seeds for the corpus of fuzz/sprite_chunk.cpp: each seed is the byte
// that chooses version-2 mode, then a "SPRT" chunk body laid out at offset 0 holding one skeleton
// record whose texts are the test fixture's (hidden with the runner's key, or not).
//
//     skeleton_fuzz_seeds <corpus folder> <skeleton fixtures folder>
// writes <corpus folder>/sprite_chunk/kind2_*.
#include "gamefile/GameFile_Sprites.h"
#include "gamefile/GameFile_Writer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string SkeletonSeeds_ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void SkeletonSeeds_Word(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One chunk body: the record count 1, the record's offset, then the record (no name).
std::vector<uint8_t> SkeletonSeeds_Seed(bool version2, const std::vector<uint8_t>& kindData) {
    std::vector<uint8_t> seed{static_cast<uint8_t>(version2 ? 1 : 0)};
    std::vector<uint8_t> body;
    SkeletonSeeds_Word(body, 1);
    SkeletonSeeds_Word(body, 8);
    SkeletonSeeds_Word(body, 0); // no name
    for (int32_t word : {64, 64, 0, 63, 63, 0, 1, 0, 1, 0, 1, 32, 60})
        SkeletonSeeds_Word(body, static_cast<uint32_t>(word));
    SkeletonSeeds_Word(body, static_cast<uint32_t>(-1)); // the extended layout
    SkeletonSeeds_Word(body, 1);
    SkeletonSeeds_Word(body, 2); // kind 2
    if (version2) {
        float speed = 30.0f;
        uint32_t bits = 0;
        std::memcpy(&bits, &speed, 4);
        SkeletonSeeds_Word(body, bits);
        SkeletonSeeds_Word(body, 0);
    }
    body.insert(body.end(), kindData.begin(), kindData.end());
    seed.insert(seed.end(), body.begin(), body.end());
    return seed;
}

bool SkeletonSeeds_Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> <skeleton fixtures folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "sprite_chunk";
    std::filesystem::create_directories(folder);
    const std::string json = SkeletonSeeds_ReadText(std::filesystem::path(argv[2]) / "hero.json");
    const std::string atlas = SkeletonSeeds_ReadText(std::filesystem::path(argv[2]) / "hero.atlas");
    const std::vector<uint8_t> page = gamefile::FakePng(64, 64);
    const std::string small =
        R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"b"}],)"
        R"("skins":{"default":{"s":{"b":{"type":"boundingbox","vertexCount":3,"vertices":[0,0,9,0,0,9]}}}},)"
        R"("animations":{"a":{"bones":{"root":{"rotate":[{"time":0},{"time":1,"angle":90}]}}}}})";
    bool ok = SkeletonSeeds_Write(folder / "kind2_fixture_v1",
                                  SkeletonSeeds_Seed(false, gamefile::SkeletonKindData(json, atlas, page, 64, 64)));
    ok = SkeletonSeeds_Write(folder / "kind2_fixture_v2",
                             SkeletonSeeds_Seed(true, gamefile::SkeletonKindData(json, atlas, page, 128, 64))) &&
         ok;
    ok = SkeletonSeeds_Write(folder / "kind2_small",
                             SkeletonSeeds_Seed(false, gamefile::SkeletonKindData(small, "", {}, 0, 0))) &&
         ok;
    ok =
        SkeletonSeeds_Write(folder / "kind2_unhidden",
                            SkeletonSeeds_Seed(false, gamefile::SkeletonKindData(small, atlas, page, 64, 64, false))) &&
        ok;
    return ok ? 0 : 1;
}
