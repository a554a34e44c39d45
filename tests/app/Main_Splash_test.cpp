/*
 * Checks when Main_ShowSplash shows, skips and paces the splash, and how Main_SplashQuad fits an
 * image into the window, without a graphics device. The fixture replaces the load, draw, clear,
 * interpolation and sleep services with lambdas that write to g_splash, while the names of the
 * hooks called still go to g_events. Because g_splash is global, SetUp empties it for each test,
 * and a test that wants a splash first writes splash.png into the temporary folder.
 */
#include "Main_TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

using namespace main_test;

// What the splash asked of the graphics layer.
struct SplashLog {
    std::vector<uint32_t> clears;
    std::vector<MainSplashQuad> quads;
    std::vector<int64_t> sleeps;
    // The setting as it was at each draw; the flag alone would not show this, since it is put back
    // afterwards.
    std::vector<bool> interpolationWhileDrawing;
    std::vector<bool> presents;
    int loads = 0;
    // Both input and result: the replaced getter reads it and the replaced setter changes it.
    bool interpolation = false;
};
SplashLog g_splash;

class MainSplash : public MainProgramTest {
protected:
    std::string folder;

    void SetUp() override {
        MainProgramTest::SetUp();
        g_splash = SplashLog{};
        char pattern[] = "/tmp/runner_splash_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        services.GR_GetBackBufferSize = [](int* w, int* h) { *w = 800, *h = 600; };
        services.GR_GetInterpolation = [] { return g_splash.interpolation; };
        services.GR_SetInterpolation = [](bool on) { g_splash.interpolation = on; };
        services.GR_Clear = [](uint32_t colour) { g_splash.clears.push_back(colour); };
        services.GR_EndFrame = [](bool present) { g_splash.presents.push_back(present); };
        // Ignores the path and reports a fixed 400 x 600 image, so no file is decoded.
        services.Splash_Load = [](const char*, int* w, int* h) {
            ++g_splash.loads;
            *w = 400, *h = 600;
            return true;
        };
        services.Splash_Draw = [](const MainSplashQuad& quad) {
            g_splash.quads.push_back(quad);
            g_splash.interpolationWhileDrawing.push_back(g_splash.interpolation);
        };
        services.Sleep = [](int64_t microseconds) { g_splash.sleeps.push_back(microseconds); };
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        EXPECT_FALSE(error) << "could not remove " << folder;
        MainProgramTest::TearDown();
    }
    // The content is not a real image; with the loader replaced, only the presence of the file
    // matters.
    void WriteSplash() const { std::ofstream(folder + "splash.png") << "png"; }
};

TEST_F(MainSplash, FiveFramesTheFirstAtOnceTheOthersHalfASecondApart) {
    WriteSplash();
    MainSettings settings;
    ASSERT_TRUE(Main_ShowSplash(services, settings, folder));
    EXPECT_EQ(g_splash.loads, 1);
    EXPECT_EQ(g_splash.clears, std::vector<uint32_t>(5, 0xFF000000u));
    EXPECT_EQ(g_splash.quads.size(), 5u);
    EXPECT_EQ(g_splash.presents, std::vector<bool>(5, true));
    // Five frames but four waits of 500000 microseconds: the first frame comes at once, so the
    // waits add up to two seconds.
    EXPECT_EQ(g_splash.sleeps, std::vector<int64_t>(4, 500000));
    EXPECT_EQ(g_splash.interpolationWhileDrawing, std::vector<bool>(5, true));
    EXPECT_FALSE(g_splash.interpolation); // restored
    // g_splash has no counter for these two calls, so they are counted in the event list.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "GR_BeginFrame"), 5);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "Main_PumpMessages"), 5);
    EXPECT_EQ(Calls().back(), "Splash_Free");

    // A later splash in the same process waits before every frame.
    g_splash.sleeps.clear();
    // The program state is not reset between the two calls. It remembers that a splash was shown,
    // which is what adds the fifth wait.
    ASSERT_TRUE(Main_ShowSplash(services, settings, folder));
    EXPECT_EQ(g_splash.sleeps, std::vector<int64_t>(5, 500000));
}

TEST_F(MainSplash, InterpolationIsRestoredToWhatItWas) {
    WriteSplash();
    // The test above starts with interpolation off; starting with it on tells restoring the old
    // value from merely switching it off.
    g_splash.interpolation = true;
    MainSettings settings;
    ASSERT_TRUE(Main_ShowSplash(services, settings, folder));
    EXPECT_TRUE(g_splash.interpolation);
}

TEST_F(MainSplash, SkippedWhenHeadlessMissingOrUnreadable) {
    MainSettings settings;
    EXPECT_FALSE(Main_ShowSplash(services, settings, folder)); // no splash.png
    WriteSplash();
    settings.headless = true;
    EXPECT_FALSE(Main_ShowSplash(services, settings, folder));
    // Neither a missing file nor headless mode gets as far as the loader. The unreadable image
    // below does, which makes one load.
    EXPECT_EQ(g_splash.loads, 0);
    settings.headless = false;
    services.Splash_Load = [](const char*, int*, int*) {
        ++g_splash.loads;
        return false;
    };
    EXPECT_FALSE(Main_ShowSplash(services, settings, folder));
    EXPECT_EQ(g_splash.loads, 1);
    EXPECT_TRUE(g_splash.quads.empty());
    EXPECT_TRUE(g_splash.sleeps.empty());
    // A splash that never appeared must not count as shown, or the next one would wait before its
    // first frame.
    EXPECT_FALSE(Main_ProgramState().splashShownBefore);
}

TEST(MainSplashQuad, KeepsTheImageAspectWithMargins) {
    struct Case {
        int backWidth, backHeight, imageWidth, imageHeight;
        MainSplashQuad quad;
    };
    // The image is scaled to the largest size that fits and then centred. A square image in 800 x
    // 400 becomes 400 x 400, leaving (800 - 400) / 2 = 200 on the left and right; 1000 x 250 in
    // 1000 x 500 keeps its size and leaves 125 above and below.
    const Case cases[] = {
        // Window wider than the image: margins left and right.
        {800, 600, 400, 600, {200.0f, 0.0f, 600.0f, 600.0f}},
        {800, 400, 800, 800, {200.0f, 0.0f, 600.0f, 400.0f}},
        // Window narrower: margins top and bottom.
        {400, 800, 800, 800, {0.0f, 200.0f, 400.0f, 600.0f}},
        {1000, 500, 1000, 250, {0.0f, 125.0f, 1000.0f, 375.0f}},
        // Same aspect, or sizes that give no aspect: the whole window.
        {640, 480, 320, 240, {0.0f, 0.0f, 640.0f, 480.0f}},
        {640, 480, 0, 240, {0.0f, 0.0f, 640.0f, 480.0f}},
        {0, 0, 320, 240, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const MainSplashQuad quad = Main_SplashQuad(c.backWidth, c.backHeight, c.imageWidth, c.imageHeight);
        SCOPED_TRACE(testing::Message() << c.backWidth << "x" << c.backHeight << " " << c.imageWidth << "x"
                                        << c.imageHeight);
        EXPECT_NEAR(quad.left, c.quad.left, 1e-3);
        EXPECT_NEAR(quad.top, c.quad.top, 1e-3);
        EXPECT_NEAR(quad.right, c.quad.right, 1e-3);
        EXPECT_NEAR(quad.bottom, c.quad.bottom, 1e-3);
    }
}

} // namespace
