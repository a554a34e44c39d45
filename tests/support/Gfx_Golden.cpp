/*
 * Sets up a frame to draw in, reads the result back and judges it against a stored PNG. Pixels
 * from the device and from the PNG decoder both arrive as B, G, R, A and go through the same
 * conversion, so the comparison sees two opaque R, G, B, A buffers. The comparison gives its
 * verdict as text, empty for a match, which the test expectation prints when it fails. An
 * environment variable turns the comparison into writing the golden file.
 */
#include "support/Gfx_Golden.h"

#include "core/Memory_Manager.h"
#include "gfx/Colour_Pixels.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_ImageDecode.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Transform.h"
#include "support/Gfx_Test_Support.h"
#include "support/Test_Output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace gfx::test {

namespace {

// Unset, empty and "0" mean no; any other value, even "false", means yes.
bool WritingGoldens() {
    const char* value = std::getenv("RUNNER_WRITE_GOLDEN");
    return value && *value && std::string(value) != "0";
}

// A file that cannot be opened gives an empty vector, which ReadPngRGBA takes as unreadable.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Straight to the path, past the save-area mapper that a test of the program may have installed.
bool WritePngFile(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int32_t width, int32_t height) {
    std::string encoded;
    if (!GR_EncodePNG(rgba.data(), width, height, &encoded)) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    // Closed before the check, so that an error in flushing the last bytes shows in fail() too.
    out.close();
    return !out.fail();
}

} // namespace

std::string OpenDrawingOnGL(int32_t width, int32_t height) {
    const std::string skip = OpenWindowOnGL(width, height);
    if (!skip.empty()) return skip;
    GR_Texture_DeleteAll();
    if (!GR_BeginFrame()) return "no frame can be begun";
    GR_SetViewport(0, 0, width, height);
    GR_SetViewProjection(0, 0, float(width), float(height), 0);
    GR_SetBlendMode(0);
    GR_Draw_Clear(0xFF202020u);
    return "";
}

void CloseDrawingOnGL() {
    if (!g_Display.device) return;
    // The frame ends and the textures go while the device still exists; CloseWindowOnGL shuts it
    // down last.
    GR_EndFrame(false);
    GR_Texture_FreeAll();
    CloseWindowOnGL();
}

std::vector<uint8_t> ReadBackBufferRGBA(int32_t width, int32_t height) {
    // The read may report another size than was asked for. The conversion uses the reported one,
    // so the result can be smaller or larger than width x height x 4, which CompareWithGolden then
    // rejects.
    int32_t readWidth = width, readHeight = height;
    uint8_t* pixels = GR_ReadBackBuffer(width, height, 0, 0, &readWidth, &readHeight);
    EXPECT_NE(pixels, nullptr);
    if (!pixels) return {};
    std::vector<uint8_t> rgba = RGBAFromBGRA(pixels, readWidth, readHeight);
    MEM_FREE(pixels);
    return rgba;
}

std::vector<uint8_t> RGBAFromBGRA(const uint8_t* bgra, int32_t width, int32_t height) {
    // Works on a copy, so the caller's buffer stays as it was and remains the caller's to free.
    std::vector<uint8_t> rgba(bgra, bgra + size_t(width) * size_t(height) * 4u);
    Pixels_SwapRedBlue(rgba.data(), width, height);
    Pixels_SetOpaque(rgba.data(), width, height);
    return rgba;
}

std::vector<uint8_t> ReadPngRGBA(const std::filesystem::path& path, int32_t* width, int32_t* height) {
    *width = *height = 0;
    const std::vector<uint8_t> file = ReadWholeFile(path);
    uint8_t* bgra = nullptr;
    if (file.empty() || !GR_PNG_Read(file.data(), file.size(), false, width, height, &bgra)) return {};
    std::vector<uint8_t> rgba = RGBAFromBGRA(bgra, *width, *height);
    // The decoder's buffer is released with free, unlike the back buffer's, which goes through
    // MEM_FREE.
    std::free(bgra);
    return rgba;
}

std::string CompareWithGolden(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int32_t width,
                              int32_t height, const GoldenCheck& check, bool mayWrite) {
    const std::string name = path.stem().string();
    // Checked first, because the loop below indexes by width and height, and so that a drawing of
    // the wrong size is never written as a golden image.
    if (rgba.size() != size_t(width) * size_t(height) * 4u) return name + ": the drawing has the wrong size";
    if (mayWrite && WritingGoldens()) {
        std::filesystem::create_directories(path.parent_path());
        if (!WritePngFile(path, rgba, width, height)) return "could not write " + path.string();
        return "";
    }
    int32_t goldenWidth = 0, goldenHeight = 0;
    const std::vector<uint8_t> golden = ReadPngRGBA(path, &goldenWidth, &goldenHeight);
    if (golden.empty()) return "no golden image " + path.string();
    if (goldenWidth != width || goldenHeight != height) {
        return name + ": the golden image is " + std::to_string(goldenWidth) + " x " + std::to_string(goldenHeight) +
               ", the drawing " + std::to_string(width) + " x " + std::to_string(height);
    }
    // Splits 0xRRGGBB into the order of the buffers: 0x202020 gives 32, 32, 32. Bits above the low
    // 24 are ignored.
    const int backR = int(check.background >> 16 & 0xFF), backG = int(check.background >> 8 & 0xFF),
              backB = int(check.background & 0xFF);
    int64_t outliers = 0, painted = 0;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        const uint8_t* drawn = rgba.data() + i * 4;
        const uint8_t* expected = golden.data() + i * 4;
        // The largest of the three channel differences decides; alpha is left out, being opaque on
        // the golden side. Drawn 32, 60, 40 against 32, 32, 32 gives 28, an outlier at a tolerance
        // of 24.
        const int difference = std::max(
            {std::abs(drawn[0] - expected[0]), std::abs(drawn[1] - expected[1]), std::abs(drawn[2] - expected[2])});
        outliers += difference > check.tolerance;
        painted += expected[0] != backR || expected[1] != backG || expected[2] != backB;
    }
    // Keeps an empty scene from passing against an equally empty golden image. The count must
    // exceed the minimum: with 50, exactly 50 painted pixels still fail and 51 pass.
    if (painted <= check.minimumPainted) return name + ": the golden image shows almost nothing";
    // For 64 x 64 pixels and a share of 0.01 the limit is 40.96, so 40 outliers pass and 41 fail.
    if (double(outliers) <= check.outlierShare * double(width) * double(height)) return "";
    // Written into the build folder, so that the source tree keeps only golden images.
    const std::filesystem::path actual = TestOutput_Path(name + "_actual.png");
    // A failed write only changes the message; the mismatch is reported either way.
    const std::string where = WritePngFile(actual, rgba, width, height)
                                  ? "the drawing is in " + actual.string()
                                  : "the drawing could not be written to " + actual.string();
    return name + ": " + std::to_string(outliers) + " pixels differ; " + where;
}

void ExpectGoldenImage(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int32_t width,
                       int32_t height, const GoldenCheck& check, bool mayWrite) {
    // Comparing with "" makes a failure print the reason, and the test carries on after it.
    EXPECT_EQ(CompareWithGolden(path, rgba, width, height, check, mayWrite), "");
}

} // namespace gfx::test
