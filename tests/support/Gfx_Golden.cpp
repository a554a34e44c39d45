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
#include "gfx/Window_Main.h"
#include "support/Gfx_Test_Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace gfx::test {

namespace {

bool WritingGoldens() {
    const char* value = std::getenv("RUNNER_WRITE_GOLDEN");
    return value && *value && std::string(value) != "0";
}

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

std::string OpenDrawingOnGL(int32_t width, int32_t height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_Display = SDisplayState{};
    if (!Window_Create(width, height, 0, false)) return "no window can be made here";
    if (!GR_D3D_Init(g_Window.window, width, height, 0, false)) {
        Window_Destroy();
        return "no OpenGL 3.3 context can be made here";
    }
    PinDriverLibraries();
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
    GR_EndFrame(false);
    GR_Texture_FreeAll();
    GR_Shutdown();
    Window_Destroy();
}

std::vector<uint8_t> ReadBackBufferRGBA(int32_t width, int32_t height) {
    int32_t readWidth = width, readHeight = height;
    uint8_t* pixels = GR_ReadBackBuffer(width, height, 0, 0, &readWidth, &readHeight);
    EXPECT_NE(pixels, nullptr);
    if (!pixels) return {};
    std::vector<uint8_t> rgba(pixels, pixels + size_t(readWidth) * size_t(readHeight) * 4u);
    MEM_FREE(pixels);
    Pixels_SwapRedBlue(rgba.data(), readWidth, readHeight);
    Pixels_SetOpaque(rgba.data(), readWidth, readHeight);
    return rgba;
}

void ExpectGoldenImage(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int32_t width,
                       int32_t height, const GoldenCheck& check) {
    const std::string name = path.stem().string();
    ASSERT_EQ(rgba.size(), size_t(width) * size_t(height) * 4u) << name;
    if (WritingGoldens()) {
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(write_png_file(path.c_str(), rgba.data(), width, height));
        return;
    }
    const std::vector<uint8_t> file = ReadWholeFile(path);
    ASSERT_FALSE(file.empty()) << "no golden image " << path;
    int32_t goldenWidth = 0, goldenHeight = 0;
    uint8_t* golden = nullptr;
    ASSERT_TRUE(GR_PNG_Read(file.data(), file.size(), false, &goldenWidth, &goldenHeight, &golden));
    ASSERT_EQ(goldenWidth, width);
    ASSERT_EQ(goldenHeight, height);
    const int backR = int(check.background >> 16 & 0xFF), backG = int(check.background >> 8 & 0xFF),
              backB = int(check.background & 0xFF);
    // The golden decodes as B, G, R, A.
    int64_t outliers = 0, painted = 0;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        const uint8_t* drawn = rgba.data() + i * 4;
        const uint8_t* expected = golden + i * 4;
        const int difference = std::max({std::abs(drawn[0] - expected[2]), std::abs(drawn[1] - expected[1]),
                                         std::abs(drawn[2] - expected[0])});
        outliers += difference > check.tolerance;
        painted += expected[2] != backR || expected[1] != backG || expected[0] != backB;
    }
    std::free(golden);
    EXPECT_GT(painted, check.minimumPainted) << name << ": the golden image shows almost nothing";
    EXPECT_LE(double(outliers), check.outlierShare * double(width) * double(height))
        << name << ": " << outliers << " pixels differ";
}

} // namespace gfx::test
