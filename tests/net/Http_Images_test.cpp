// Sprites and backgrounds added from a URL, through the program's HTTP fetch and the test server:
// the index comes at once with nothing in it, the image-loaded event (60) follows with its map,
// and the frames arrive with it; a 404 leaves the resource empty.
#include "resources/Resources_Hooks.h"
#include "support/Async_FakeMaps.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"
#include "support/Http_TestServer.h"

#include "ds/Async_Requests.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_TPage.h"
#include "net/Http_Client.h"
#include "net/Net_Main.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Main.h"

#include <gtest/gtest.h>

#include <map>
#include <poll.h>

namespace HttpImagesTest {

// A sprite or background is added by URL, and the test then drives the program's stages by hand
// until the image arrives from the local test server. SetUp serves one small PNG strip and points
// the resource hook at the HTTP fetch. RunUntilLoaded alternates the HTTP check with the walk of
// the asynchronous requests. The walk's callback captures nothing, so it stores the event maps in
// this global, which the tests then read.
std::vector<std::map<std::string, std::string>> g_loaded; // the maps of the events 60 seen

class HttpImages : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        Async_ResetRequests();
        Sprite_Init();
        Background_Reset();
        ResourcesHooks resources = Resources_Hooks();
        resources.httpGet = Http_GetForResource;
        resources.httpGet = Http_GetForResource;
        Resources_SetHooks(resources);
        // The global outlives a fixture, so maps left by the previous test would count towards
        // this one's total.
        g_loaded.clear();
        // Three 2 x 2 frames side by side: red, green, blue.
        std::vector<uint8_t> rgba;
        // Pixels go in row by row, so both rows hold the same run: x 0-1 red, 2-3 green, 4-5 blue,
        // 12 pixels or 48 bytes in all.
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 6; ++x) {
                const uint8_t red = x < 2 ? 255 : 0, green = x >= 2 && x < 4 ? 255 : 0, blue = x >= 4 ? 255 : 0;
                rgba.insert(rgba.end(), {red, green, blue, 255});
            }
        }
        ASSERT_TRUE(GR_EncodePNG(rgba.data(), 6, 2, &png));
        HttpTestServer::Response strip;
        strip.body = png;
        strip.headers = {{"Content-Type", "image/png"}};
        server.Route("/strip.png", strip);
    }
    // The HTTP client stops and the request list is reset while the sprites and backgrounds still
    // exist; they are freed afterwards.
    void TearDown() override {
        Http_Shutdown();
        Async_ResetRequests();
        ResourcesHooks resources = Resources_Hooks();
        resources.httpGet = nullptr;
        resources.httpGet = nullptr;
        Resources_SetHooks(resources);
        Sprite_FreeAll();
        Background_Reset();
        GR_PageEntry_ClearTable();
        RecordingGraphics::TearDown();
    }
    // Stages until `count` images have loaded (ten seconds of stages at most).
    void RunUntilLoaded(size_t count) {
        for (int stage = 0; stage < 10000 && g_loaded.size() < count; ++stage) {
            Http_Tick();
            Async_ProcessRequests([](int32_t sub, int32_t map) {
                // The map is copied during the callback, so the tests can read it once the event
                // is over.
                if (sub == 60) g_loaded.push_back(async_test::FakeMaps::Current()->maps[size_t(map)]);
            });
            poll(nullptr, 0, 1);
        }
        // Equality also fails the test when more images loaded than were asked for.
        ASSERT_EQ(g_loaded.size(), count);
    }

    ConsoleCapture consoles;
    async_test::FakeMaps maps;
    HttpTestServer server;
    std::string png;
};

TEST_F(HttpImages, ASpriteFromAUrlIsEmptyUntilItsImageLoadedEventThenHasItsFrames) {
    const int32_t index = Sprite_Add(server.Url("/strip.png").c_str(), 3, false, false, false, false, 0, 0);
    ASSERT_GE(index, 0);
    // No stage has run since the add, so the event cannot have been delivered yet.
    EXPECT_EQ(Sprite_Data(index)->frame_count, 0);
    EXPECT_TRUE(Http_Used());
    RunUntilLoaded(1);
    EXPECT_EQ(g_loaded[0]["filename"], server.Url("/strip.png"));
    EXPECT_EQ(g_loaded[0]["id"], std::to_string(index));
    EXPECT_EQ(g_loaded[0]["http_status"], "200");
    EXPECT_EQ(g_loaded[0]["status"], "0");
    // The strip is 6 pixels wide and was added as 3 frames.
    EXPECT_EQ(Sprite_Data(index)->frame_count, 3);
    EXPECT_EQ(consoles.debug.text.find("no HTTP client"), std::string::npos);
}

TEST_F(HttpImages, ABackgroundFromAUrlArrivesAndA404LeavesOneEmpty) {
    const int32_t good = Background_Add(server.Url("/strip.png").c_str(), false, false, false);
    const int32_t missing = Background_Add(server.Url("/missing.png").c_str(), false, false, false);
    ASSERT_GE(good, 0);
    ASSERT_GE(missing, 0);
    EXPECT_EQ(Background_Data(good)->GetBitmap(), nullptr);
    // The 404 raises an event 60 as well, so two are awaited.
    RunUntilLoaded(2);
    std::map<std::string, std::string> byId[2];
    // The two answers may come in either order, so they are sorted by id: the good one to 0, the
    // other to 1.
    for (const auto& loaded : g_loaded) byId[loaded.at("id") == std::to_string(good) ? 0 : 1] = loaded;
    EXPECT_EQ(byId[0]["http_status"], "200");
    EXPECT_EQ(byId[1]["http_status"], "404");
    EXPECT_NE(Background_Data(good)->GetBitmap(), nullptr);
    EXPECT_EQ(Background_Data(missing)->GetBitmap(), nullptr);
}

} // namespace HttpImagesTest
