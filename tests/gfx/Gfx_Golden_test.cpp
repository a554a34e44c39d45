// The golden-image check itself: a drawing that differs from its golden image is left for the
// developer in the build folder, whichever folder the test runs in and whatever save-area mapper
// a test of the program has installed, so that a test run from the source tree writes nothing
// there.
#include "gfx/Gfx_Hooks.h"
#include "support/Gfx_Golden.h"
#include "support/Scratch_Folder.h"
#include "support/Test_Output.h"

#include "gfx/GR_Screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int32_t kSide = 16;

std::vector<uint8_t> Filled(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int32_t i = 0; i < kSide * kSide; ++i) rgba.insert(rgba.end(), {r, g, b, 0xFF});
    return rgba;
}

bool GoldenDump_RefuseEverything(const char*, std::string*) {
    return false;
}

// Runs the check with the working folder set to `folder` for its length.
std::string CompareIn(const std::filesystem::path& folder, const std::filesystem::path& golden,
                      const std::vector<uint8_t>& drawing) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const std::string result = gfx::test::CompareWithGolden(golden, drawing, kSide, kSide, {}, false);
    std::filesystem::current_path(before);
    return result;
}

TEST(GoldenImages, ADrawingThatDiffersIsWrittenIntoTheBuildFolderAndNotTheWorkingFolder) {
    const struct {
        const char* what;
        bool (*mapper)(const char* name, std::string* path);
    } cases[] = {{"no save-area mapper", nullptr}, {"a mapper that refuses every name", GoldenDump_RefuseEverything}};
    ScratchFolder scratch("golden_dump_");
    const std::filesystem::path golden = std::filesystem::path(scratch.Path()) / "golden_dump_probe.png";
    std::string encoded;
    ASSERT_TRUE(GR_EncodePNG(Filled(0xFF, 0, 0).data(), kSide, kSide, &encoded));
    std::ofstream(golden, std::ios::binary).write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    const std::filesystem::path dump = TestOutput_Path("golden_dump_probe_actual.png");
    const std::vector<uint8_t> drawing = Filled(0, 0, 0xFF);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path working = std::filesystem::path(scratch.Path()) / "working";
        std::filesystem::create_directories(working);
        std::error_code ignored;
        std::filesystem::remove(dump, ignored);
        GfxHooks gfx = Gfx_Hooks();
        gfx.savePathMapper = c.mapper;
        Gfx_SetHooks(gfx);
        const std::string result = CompareIn(working, golden, drawing);
        gfx = Gfx_Hooks();
        gfx.savePathMapper = nullptr;
        Gfx_SetHooks(gfx);
        EXPECT_EQ(result, "golden_dump_probe: 256 pixels differ; the drawing is in " + dump.string());
        EXPECT_TRUE(std::filesystem::is_empty(working)) << "the working folder got a file";
        int32_t width = 0, height = 0;
        EXPECT_EQ(gfx::test::ReadPngRGBA(dump, &width, &height), drawing);
        std::filesystem::remove(dump, ignored);
        std::filesystem::remove_all(working, ignored);
    }
}

} // namespace
