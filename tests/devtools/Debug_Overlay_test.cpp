// The debug overlay on the recording device, with the clock driven by hand: the frame-rate text
// and its outline, the timing bars, the tab stops of the font, the statistics, the panel's taps
// and the per-frame counters.
#include "devtools/Debug_Font.h"
#include "devtools/Debug_Overlay.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_FrameStats.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Text.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/Image_Table.h"
#include "input/Input_State.h"
#include "support/Console_Capture.h"
#include "support/Gfx_Test_Support.h"
#include "support/Test_Clock.h"
#include "world/Frame_Diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One vertex as the tests read it back from the recorded draws: three floats of position, a 32-bit
// colour and two texture coordinates, 24 bytes in all. DrawnVertices picks out draws by this size
// and copies their raw bytes into the struct, so the field order and size must match the layout of
// the vertices being drawn.
struct OverlayTest_Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Fixture shared by all the tests. Each test drives frames through Frame or Tap, then checks
// either the overlay's state or the vertices that the recording device kept. Time moves only when
// a test changes clock.now, which makes every rate and bar length exact.
class DebugOverlay : public gfx::test::RecordingGraphics {
protected:
    void SetUp() override {
        RecordingGraphics::SetUp();
        GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize);
        DebugOverlay_ResetState();
        DebugOverlay_Reset();
        savedMode = Frame_DebugDisplay();
        savedWidth = g_Display.gameWidth;
        savedHeight = g_Display.gameHeight;
        // Game size and back buffer are both set to 640 x 480, so the tests can work out positions
        // as plain pixels: a full-width bar ends at x = 640, and a grid cell is 64 x 48.
        g_Display.gameWidth = 640;
        g_Display.gameHeight = 480;
        g_Display.backBufferWidth = 640;
        g_Display.backBufferHeight = 480;
        // The present time is added to the frame length when the rate is worked out, so a leftover
        // value would change every fps figure expected below.
        GR_LastPresentTime = 0;
        IO_ResetState();
    }
    void TearDown() override {
        Frame_SetDebugDisplay(savedMode);
        g_Display.gameWidth = savedWidth;
        g_Display.gameHeight = savedHeight;
        GR_LastPresentTime = 0;
        IO_ResetState();
        DebugOverlay_ResetState();
        Text_Shutdown();
        RecordingGraphics::TearDown();
    }
    // One frame of `length` microseconds: the bars begin with the scene, the overlay draws at
    // its end; `work` runs in between.
    template <typename Work>
    void Frame(int64_t length, Work work) {
        // Clearing the record first means DrawnVertices sees this frame's draws and none from
        // earlier frames.
        m_device->ClearRecord();
        const int64_t start = clock.now;
        DebugBars_BeginFrame();
        work();
        // The clock is set from the start, not advanced, so time spent by `work` counts inside the
        // frame. With work that takes 30,000 and a length of 40,000, the frame lasts 40,000, not
        // 70,000.
        clock.now = start + length;
        DebugOverlay_Draw();
        // Vertices wait in the batch until it is flushed; without this the last ones would be
        // missing from the record.
        GR_Batch_Flush();
    }
    void Frame(int64_t length) {
        Frame(length, [] {});
    }
    // Every vertex drawn since the frame began, with the texture it was drawn with.
    struct Drawn {
        // `textured` means drawn with the debug font's texture in particular. Vertices drawn with
        // another texture count as untextured here.
        OverlayTest_Vertex vertex;
        bool textured;
        gfx::PrimitiveKind kind;
    };
    std::vector<Drawn> DrawnVertices() const {
        std::vector<Drawn> out;
        const STexture* font = GR_Texture_Get(Text_DebugFontTexture());
        for (const gfx::RecordedDraw& draw : m_device->Draws()) {
            // Draws with another vertex size cannot be read as OverlayTest_Vertex, so they are
            // skipped.
            if (draw.stride != static_cast<int32_t>(sizeof(OverlayTest_Vertex))) continue;
            for (size_t at = 0; at + sizeof(OverlayTest_Vertex) <= draw.vertices.size();
                 at += sizeof(OverlayTest_Vertex)) {
                Drawn d{};
                std::memcpy(&d.vertex, draw.vertices.data() + at, sizeof d.vertex);
                // The null check keeps draws without a texture from passing as text when the font
                // texture does not exist.
                d.textured = font != nullptr && draw.texture == font->texture;
                d.kind = draw.kind;
                out.push_back(d);
            }
        }
        return out;
    }
    // A release of the left button at a window point, as the step after it sees it.
    void Tap(int32_t x, int32_t y) {
        IO_Current().overlayX = x;
        IO_Current().overlayY = y;
        IO_Current().mouseReleased[0][0] = 1;
        Frame(16000);
        // The release is cleared after its frame; otherwise each later Frame call would count as
        // another tap at the same point.
        IO_Current().mouseReleased[0][0] = 0;
    }
    // The centre of a cell of the 10 x 10 grid over the 640 x 480 window.
    void TapCell(int32_t column, int32_t row) { Tap(column * 64 + 32, row * 48 + 24); }

    TestClock clock;
    int32_t savedMode = 0, savedWidth = 0, savedHeight = 0;
};

TEST_F(DebugOverlay, TheFrameRateTextIsDrawnFourTimesInItsOutlineThenInWhite) {
    Frame_SetDebugDisplay(DEBUG_OVERLAY_BARS);
    GR_LastPresentTime = 5000; // the previous frame's wait and present
    Frame(20000);
    // 1,000,000 / (20,000 + 5,000).
    EXPECT_EQ(DebugOverlay_State().fps, 40);
    EXPECT_FLOAT_EQ(DebugOverlay_PotentialFps(), 50.0f);
    std::vector<OverlayTest_Vertex> glyphs;
    for (const Drawn& d : DrawnVertices())
        if (d.textured) glyphs.push_back(d.vertex);
    const char* text = "40fps"; // then two tabs and "(n)(m)"
    // Five passes of five visible characters at six vertices each give at least 150. It is a lower
    // bound because the text after the tabs adds more glyphs.
    ASSERT_GE(glyphs.size(), 6u * 5u * std::strlen(text));
    // Five passes of the same text: the outline at the four diagonals in black, then white at (0, 0).
    const size_t pass = glyphs.size() / 5;
    const float offsets[5][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, 0}};
    for (int p = 0; p < 5; ++p) {
        const OverlayTest_Vertex& first = glyphs[p * pass];
        EXPECT_FLOAT_EQ(first.x, offsets[p][0]) << "pass " << p;
        EXPECT_FLOAT_EQ(first.y, offsets[p][1]) << "pass " << p;
        EXPECT_EQ(first.colour, p < 4 ? 0xFF000000u : 0xFFFFFFFFu) << "pass " << p;
        EXPECT_FLOAT_EQ(first.z, 0.7f);
    }
    // The first glyph is '4' from the font's table.
    const uint8_t* four = GR_BuiltinImages_DebugFontGlyphs['4' - 32];
    // A glyph row holds x, y, width and height within a font texture of 256 x 128. Vertex 1 of a
    // glyph lies on its right edge and vertex 2 on its bottom edge, so they show the width and the
    // lower v. The white pass is used because its offset is zero.
    EXPECT_FLOAT_EQ(glyphs[4 * pass + 1].x, static_cast<float>(four[2]));
    EXPECT_FLOAT_EQ(glyphs[4 * pass].u, four[0] / 256.0f);
    EXPECT_FLOAT_EQ(glyphs[4 * pass + 2].v, (four[1] + four[3]) / 128.0f);
}

TEST_F(DebugOverlay, BarsRunAcrossTheWindowOnAFifteenthOfASecond) {
    Frame_SetDebugDisplay(DEBUG_OVERLAY_BARS);
    Frame(40000, [&] {
        clock.now += 10000;
        DebugBars_Begin(0xFF00FF00u, "Step"); // green, 0xAABBGGRR
        clock.now += 20000;
        DebugBars_End();
    });
    std::vector<OverlayTest_Vertex> bars;
    std::vector<OverlayTest_Vertex> ticks;
    for (const Drawn& d : DrawnVertices()) {
        if (d.textured) continue;
        // Ticks are told from bars by their primitive kind, and bars from other untextured shapes
        // by the depth 0.5.
        if (d.kind == gfx::PrimitiveKind::LineList)
            ticks.push_back(d.vertex);
        else if (d.vertex.z == 0.5f)
            bars.push_back(d.vertex);
    }
    // Two bars of six vertices each: \"Total\", opened by DebugBars_BeginFrame, comes first, and
    // \"Step\" starts at index 6.
    ASSERT_EQ(bars.size(), 12u);
    // The full width of 640 pixels stands for 66,666.7 microseconds, or 0.0096 pixels each.
    // \"Total\" therefore ends at x = 384, and \"Step\" runs from 96 to 288.
    const float scale = 640.0f / (1000000.0f / 15.0f);
    // "Total": the whole frame, dark red (0xFF000080 becomes the device colour 0xFF800000).
    EXPECT_FLOAT_EQ(bars[0].x, 0.0f);
    EXPECT_FLOAT_EQ(bars[1].x, 40000.0f * scale);
    EXPECT_EQ(bars[0].colour, 0xFF800000u);
    EXPECT_FLOAT_EQ(bars[6].x, 10000.0f * scale);
    EXPECT_FLOAT_EQ(bars[7].x, 30000.0f * scale);
    EXPECT_FLOAT_EQ(bars[6].y, 10.0f);
    EXPECT_FLOAT_EQ(bars[8].y, 20.0f);
    // Green reads the same with red and blue exchanged, so only the colour of \"Total\" shows the
    // change of byte order.
    EXPECT_EQ(bars[6].colour, 0xFF00FF00u);
    // Five white ticks at the quarters, from y 8 to 20.
    ASSERT_EQ(ticks.size(), 10u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(ticks[2 * i].x, 160.0f * i);
        EXPECT_FLOAT_EQ(ticks[2 * i].y, 8.0f);
        EXPECT_FLOAT_EQ(ticks[2 * i + 1].y, 20.0f);
        EXPECT_EQ(ticks[2 * i].colour, 0xFFFFFFFFu);
    }
}

TEST_F(DebugOverlay, ATabAtSixtyFourStaysAndAtSixtyFiveGoesToTheNextStop) {
    const uint8_t* a = GR_BuiltinImages_DebugFontGlyphs['A' - 32];
    const struct {
        float x;
        float glyphX;
    } cases[] = {{64, 64}, {65, 128}, {0, 0}, {127.9f, 128}};
    // The pen is cut to a whole pixel before the tab is applied: 127.9 becomes 127 and moves on to
    // 128. A pen already on a multiple of 64 does not move.
    for (const auto& c : cases) {
        m_device->ClearRecord();
        const float advance = DebugFont_DrawText(c.x, 0, 1, 1, 0xFFFFFFFF, "\tA", 2);
        GR_Batch_Flush();
        const std::vector<Drawn> drawn = DrawnVertices();
        ASSERT_EQ(drawn.size(), 6u) << "the tab draws nothing";
        EXPECT_FLOAT_EQ(drawn[0].vertex.x, c.glyphX) << c.x;
        // The advance is measured from the whole-pixel start and includes the tab's jump. From 65
        // it is 63 plus the width of 'A'; from 127.9 it is 1 plus that width.
        EXPECT_FLOAT_EQ(advance, c.glyphX + a[2] - static_cast<float>(static_cast<int>(c.x))) << c.x;
    }
}

TEST_F(DebugOverlay, TextWithoutGlyphsAdvancesByItsGlyphsOnlyAndGivesBackItsReservation) {
    // Space and a character outside the font reserve vertices that go back unused.
    const float advance = DebugFont_DrawText(10.5f, 3.9f, 2, 2, 0xFFFFFFFF,
                                             "A \x01"
                                             "B",
                                             100);
    GR_Batch_Flush();
    const std::vector<Drawn> drawn = DrawnVertices();
    ASSERT_EQ(drawn.size(), 12u);
    EXPECT_FLOAT_EQ(drawn[0].vertex.x, 10.0f) << "the pen starts at whole pixels";
    EXPECT_FLOAT_EQ(drawn[0].vertex.y, 3.0f);
    const uint8_t* a = GR_BuiltinImages_DebugFontGlyphs['A' - 32];
    const uint8_t* space = GR_BuiltinImages_DebugFontGlyphs[0];
    const uint8_t* b = GR_BuiltinImages_DebugFontGlyphs['B' - 32];
    // The space draws nothing but moves the pen by its width, while the character outside the font
    // adds no width. 'B' therefore starts after two widths, doubled by the scale.
    EXPECT_FLOAT_EQ(drawn[6].vertex.x, 10.0f + 2.0f * (a[2] + space[2]));
    EXPECT_FLOAT_EQ(advance, 2.0f * (a[2] + space[2] + b[2]));
    // The width is in unscaled font pixels, unlike the advance above, and the second argument
    // limits how many characters are measured.
    EXPECT_EQ(DebugFont_TextWidth("A \x01"
                                  "B",
                                  100),
              a[2] + space[2] + b[2]);
    EXPECT_EQ(DebugFont_TextWidth("AB", 1), a[2]);
    EXPECT_FLOAT_EQ(DebugFont_LineHeight(), 15.0f);
    EXPECT_FLOAT_EQ(DebugFont_Printf(0, 0, 0, 0, nullptr), 0.0f);
}

TEST_F(DebugOverlay, TheStatisticsWaitForAHundredFramesAndLogAtTheEnd) {
    ConsoleCapture console;
    for (int frame = 0; frame < 100; ++frame) Frame(20000);
    DebugOverlay_LogFps();
    const std::string rule(63, '-');
    // Before any frame is counted, the minimum and maximum still hold the largest and smallest
    // int, and the average its starting value of 30.
    EXPECT_EQ(console.debug.text, rule + "\nminFPS, maxFPS, avgFPS\n2147483647, -2147483648, 30\n" + rule + "\n");
    Frame(20000); // the 101st frame is still left out
    Frame(10000); // 100 fps
    Frame(25000); // 40 fps
    const DebugOverlayState& s = DebugOverlay_State();
    EXPECT_EQ(s.minFps, 40);
    EXPECT_EQ(s.maxFps, 100);
    // Each new rate is averaged with the previous average in whole numbers: (100 + 30) / 2 = 65,
    // then (40 + 65) / 2 = 52. Had the 101st frame counted at 50 fps, the result would be 55,
    // though the minimum and maximum would be the same.
    EXPECT_EQ(s.avgFps, (40 + (100 + 30) / 2) / 2);
}

TEST_F(DebugOverlay, AFrameOfNoMeasurableTimeHasNoRate) {
    Frame_SetDebugDisplay(DEBUG_OVERLAY_BARS);
    // Frame length and present time are both zero here, so the rates must come out as 0 instead of
    // dividing by zero.
    Frame(0);
    EXPECT_EQ(DebugOverlay_State().fps, 0);
    EXPECT_FLOAT_EQ(DebugOverlay_PotentialFps(), 0.0f);
}

TEST_F(DebugOverlay, TapsOpenExtendAndCloseThePanel) {
    // The opening sequence: the corners clockwise from the top left, then the centre twice.
    const int32_t open[7][2] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}, {5, 5}, {5, 5}};
    // Six correct taps must leave the mode word clear; only the seventh opens the panel.
    for (int i = 0; i < 6; ++i) TapCell(open[i][0], open[i][1]);
    EXPECT_EQ(Frame_DebugDisplay(), 0);
    TapCell(open[6][0], open[6][1]);
    EXPECT_EQ(Frame_DebugDisplay(), static_cast<int32_t>(DEBUG_OVERLAY_PANEL));
    // The panel: a black band at alpha 192 over the top 100 rows.
    bool band = false;
    // The record holds the frame of the last tap, so this also shows that the panel is drawn in
    // the same frame that opens it.
    for (const Drawn& d : DrawnVertices())
        band |= !d.textured && d.vertex.colour == 0xC0000000u && d.vertex.y == 100.0f;
    EXPECT_TRUE(band);

    // A wrong tap starts the extending sequence over.
    const int32_t extend[8][2] = {{0, 0}, {0, 0}, {9, 0}, {9, 0}, {9, 9}, {9, 9}, {0, 9}, {0, 9}};
    TapCell(0, 0);
    // The centre is not the second step of the extending sequence, so progress drops from 1 to 0
    // and all eight taps are needed again.
    TapCell(5, 5);
    EXPECT_EQ(DebugOverlay_State().tapProgress, 0);
    for (const auto& cell : extend) TapCell(cell[0], cell[1]);
    EXPECT_EQ(Frame_DebugDisplay(), static_cast<int32_t>(DEBUG_OVERLAY_PANEL | DEBUG_OVERLAY_EXTENDED));

    // The extended panel's toggles.
    Tap(40, 18);
    EXPECT_NE(Frame_DebugDisplay() & static_cast<int32_t>(DEBUG_OVERLAY_BARS), 0) << "FPS : ON";
    Tap(40, 38);
    EXPECT_NE(Frame_DebugDisplay() & static_cast<int32_t>(DEBUG_OVERLAY_AUDIO_SOURCES), 0) << "AUDIO : ON";
    Tap(40, 18);
    EXPECT_EQ(Frame_DebugDisplay() & static_cast<int32_t>(DEBUG_OVERLAY_BARS), 0) << "FPS : OFF";

    // "CLOSE" hides the panel and its extension; the other bits stay.
    Tap(600, 88);
    EXPECT_EQ(Frame_DebugDisplay(), static_cast<int32_t>(DEBUG_OVERLAY_AUDIO_SOURCES));
}

TEST_F(DebugOverlay, TapsOutsideTheGridAreIgnoredAndThePointerFollowsTheRoomsSize) {
    TapCell(0, 0);
    EXPECT_EQ(DebugOverlay_State().tapProgress, 1);
    // A tap outside the grid leaves the progress alone, unlike a wrong cell, which sets it back to
    // 0.
    Tap(-100, 10); // left of the window: no cell
    EXPECT_EQ(DebugOverlay_State().tapProgress, 1);
    // Without a release nothing happens at all.
    IO_Current().overlayX = 600;
    IO_Current().overlayY = 10;
    Frame(16000);
    EXPECT_EQ(DebugOverlay_State().tapProgress, 1);
    TapCell(9, 0);
    EXPECT_EQ(DebugOverlay_State().tapProgress, 2);
}

TEST_F(DebugOverlay, NothingIsDrawnWithTheModeWordClearButTheFrameIsStillCounted) {
    Frame_SetDebugDisplay(0);
    Frame(20000);
    EXPECT_TRUE(DrawnVertices().empty());
    EXPECT_EQ(DebugOverlay_State().drawnFrames, 1);
    EXPECT_FLOAT_EQ(DebugOverlay_PotentialFps(), 50.0f);
}

TEST_F(DebugOverlay, TheFrameCountsItsTextureChangesAndDrawCalls) {
    Frame_SetDebugDisplay(DEBUG_OVERLAY_BARS);
    const uint8_t white[4] = {255, 255, 255, 255};
    STexture* first = GR_Tex_CreateFromPixels(white, 1, 1, nullptr);
    STexture* second = GR_Tex_CreateFromPixels(white, 1, 1, nullptr);
    Frame(16000, [&] {
        // Going back to the first texture cannot join its earlier batch, because the second came
        // between, so three allocations make three draw calls.
        for (STexture* texture : {first, second, first}) {
            void* v = GR_Batch_Alloc(static_cast<int32_t>(gfx::PrimitiveKind::TriangleList), texture, 24, 3);
            std::memset(v, 0, 72);
        }
        // The last batch is still pending at this point and is counted only once flushed. The
        // checks run inside `work`, before the overlay adds draws of its own.
        GR_Batch_Flush();
        EXPECT_EQ(DebugOverlay_DrawCalls, 3);
        EXPECT_GE(DebugOverlay_TextureSwaps, 3);
    });
    // The next scene starts counting from 0.
    DebugBars_BeginFrame();
    EXPECT_EQ(DebugOverlay_DrawCalls, 0);
    EXPECT_EQ(DebugOverlay_TextureSwaps, 0);
    DebugOverlay_Draw();
    GR_Tex_Free(first);
    GR_Tex_Free(second);
}

TEST_F(DebugOverlay, BarsBeyondTheLimitsAreNotRecordedAndTheirEndsCloseNothing) {
    DebugBars_BeginFrame();
    // "Total" and 19 more fill the stack; 5 more are not recorded.
    for (int i = 0; i < DEBUG_BARS_OPEN_MAX - 1 + 5; ++i) DebugBars_Begin(0xFFFFFFFF, "nested");
    EXPECT_EQ(DebugOverlay_State().openCount, DEBUG_BARS_OPEN_MAX);
    // Ends are matched to the unrecorded bars first, so the count stays at its limit until all
    // five are used up.
    for (int i = 0; i < 5; ++i) DebugBars_End();
    EXPECT_EQ(DebugOverlay_State().openCount, DEBUG_BARS_OPEN_MAX) << "the five unrecorded ones closed";
    for (int i = 0; i < DEBUG_BARS_OPEN_MAX - 1; ++i) DebugBars_End();
    // The nested bars already take up records, so the limit is reached before this loop ends. From
    // then on each End must match its own unrecorded Begin; otherwise it would close \"Total\".
    for (int i = 0; i < DEBUG_BARS_MAX + 10; ++i) {
        DebugBars_Begin(0xFFFFFFFF, "many");
        DebugBars_End();
    }
    EXPECT_EQ(DebugOverlay_State().barCount, DEBUG_BARS_MAX);
    EXPECT_EQ(DebugOverlay_State().openCount, 1) << "\"Total\" stays open";
    clock.now += 5000;
    DebugOverlay_Draw();
    // \"Total\" has no End call of its own; DebugOverlay_Draw gives it its end time.
    EXPECT_NE(DebugOverlay_State().bars[0].end, 0u);
}

TEST_F(DebugOverlay, TheWindowPixelSetUpIsUndoneAfterwards) {
    // Both states start at values other than the 0 that BeginDraw sets, so a missing restore would
    // show.
    g_GPUState.SetRenderState(kGPUZTestEnable, 1);
    g_GPUState.SetRenderState(kGPUCullMode, 2);
    gfx::DeviceMatrix before;
    GR_Matrix_Get(kMatrixProjection, &before);
    DebugOverlay_BeginDraw();
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUZTestEnable), 0);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUCullMode), 0);
    EXPECT_FLOAT_EQ(g_GRTransform.farPlane, 32000.0f);
    DebugOverlay_EndDraw();
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUZTestEnable), 1);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUCullMode), 2);
    gfx::DeviceMatrix after;
    GR_Matrix_Get(kMatrixProjection, &after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

} // namespace
