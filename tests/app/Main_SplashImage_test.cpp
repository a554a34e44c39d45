// The splash with the real graphics services on the recording device: splash.png of the game
// folder becomes a texture and each of the five frames draws it as one white fan inside the
// margins that keep its aspect.
#include "Main_TestSupport.h"

#include "app/Main_Graphics.h"
#include "app/Main_Platform.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_PageItem.h"
#include "gfx/device/recording/Recording_Device.h"
#include "imageseeds/ImageSeeds_Encoders.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

using namespace main_test;

class MainSplashImage : public MainProgramTest {
protected:
    std::string folder;
    gfx::RecordingDevice* device = nullptr;

    void SetUp() override {
        MainProgramTest::SetUp();
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X's.
        char pattern[] = "/tmp/runner_splash_image_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        g_Display = SDisplayState{};
        ASSERT_TRUE(GR_D3D_Init(nullptr, 800, 600, 0, true));
        // The cast gives null for any other kind of device, and the next line then stops the test
        // before the device is used.
        device = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        ASSERT_NE(device, nullptr);
        services.GR_BeginFrame = Graphics_BeginFrame;
        services.GR_EndFrame = Graphics_EndFrame;
        services.GR_Clear = Graphics_Clear;
        services.GR_GetBackBufferSize = Graphics_BackBufferSize;
        services.Splash_Load = Main_SplashLoad;
        services.Splash_Draw = Main_SplashDraw;
        services.Splash_Free = Main_SplashFree;
        // The splash pauses between frames; doing nothing here keeps the test fast.
        services.Sleep = [](int64_t) {};
        // Flushing may still send earlier draws to the device, so the record is cleared after it
        // and not before.
        GR_Batch_Flush();
        device->ClearRecord();
    }
    void TearDown() override {
        // The splash texture has to go while the graphics layer that made it still exists.
        Main_SplashFree();
        GR_Shutdown();
        std::error_code error;
        // With an error code the removal does not throw, so the base class is still torn down if
        // it fails.
        std::filesystem::remove_all(folder, error);
        EXPECT_FALSE(error) << "could not remove " << folder;
        MainProgramTest::TearDown();
    }
    // A 40 x 60 opaque red image.
    void WriteSplash() const {
        image_encoders::PNGImage image;
        image.width = 40;
        image.height = 60;
        // Four bytes a pixel in the order red, green, blue, alpha: 40 x 60 pixels make 9600 bytes.
        for (int i = 0; i < image.width * image.height; ++i) image.rows.insert(image.rows.end(), {255, 0, 0, 255});
        const image_encoders::Bytes bytes = image_encoders::EncodePNG(image);
        std::ofstream(folder + "splash.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The pointers lead into the device's own record, so use them before more is drawn or the
    // record is cleared.
    std::vector<const gfx::RecordedDraw*> Fans() const {
        std::vector<const gfx::RecordedDraw*> fans;
        for (const gfx::RecordedDraw& draw : device->Draws()) {
            if (draw.kind == gfx::PrimitiveKind::TriangleFan) fans.push_back(&draw);
        }
        return fans;
    }
};

TEST_F(MainSplashImage, FiveFramesDrawTheImageAsOneWhiteFanWithinItsMargins) {
    WriteSplash();
    MainSettings settings;
    ASSERT_TRUE(Main_ShowSplash(services, settings, folder));
    const std::vector<const gfx::RecordedDraw*> fans = Fans();
    ASSERT_EQ(fans.size(), 5u);
    for (const gfx::RecordedDraw* fan : fans) {
        EXPECT_EQ(fan->vertexCount, 4);
        EXPECT_NE(fan->texture, nullptr);
        ASSERT_EQ(fan->stride, static_cast<int32_t>(sizeof(GR_QuadVertex)));
        GR_QuadVertex corners[4];
        // The recorded vertices are raw bytes. Copying them is only right because the stride was
        // checked against the vertex size just above.
        std::memcpy(corners, fan->vertices.data(), sizeof corners);
        // 40 x 60 in 800 x 600: the image keeps its aspect, 400 pixels wide in the middle.
        EXPECT_EQ(corners[0].x, 200.0f);
        EXPECT_EQ(corners[0].y, 0.0f);
        EXPECT_EQ(corners[2].x, 600.0f);
        EXPECT_EQ(corners[2].y, 600.0f);
        // Corners run from top left by way of the right edge to bottom right: 1 lies at the right
        // of the texture, 3 at its bottom.
        EXPECT_EQ(corners[1].u, 1.0f);
        EXPECT_EQ(corners[3].v, 1.0f);
        for (const GR_QuadVertex& corner : corners) EXPECT_EQ(corner.colour, 0xFFFFFFFFu);
    }
}

TEST_F(MainSplashImage, AFileThatIsNoImageShowsNothing) {
    // The file exists, so the splash gets past the check for a missing file and fails in the real
    // loader.
    std::ofstream(folder + "splash.png") << "not a png";
    MainSettings settings;
    EXPECT_FALSE(Main_ShowSplash(services, settings, folder));
    EXPECT_TRUE(Fans().empty());
}

} // namespace
