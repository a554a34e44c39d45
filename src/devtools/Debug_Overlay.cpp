// The overlay's bars, panel, statistics and window-pixel drawing set-up.
#include "devtools/Debug_Overlay.h"

#include "core/Console_Output.h"
#include "core/Support_Timer.h"
#include "devtools/Debug_AudioDisplay.h"
#include "devtools/Debug_Clock.h"
#include "devtools/Debug_Font.h"
#include "gamefile/Game_Data.h"
#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_FrameStats.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Text.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/Math_Matrix.h"
#include "gfx/Window_Helpers.h"
#include "input/Input_State.h"
#include "world/Frame_Diagnostics.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"
#include "world/Run_Main.h"
#include "world/Variable_Global_BuiltIn.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Bar colours are 0xAABBGGRR, so this is an opaque half-strength red. DrawBars passes it through
// Debug_DeviceColour before it reaches a vertex, whereas kPanelColour goes to Debug_DrawRect as it
// stands.
constexpr uint32_t kTotalColour = 0xFF000080u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kPanelColour = 0xC0000000u; // a device colour: black at alpha 192
// Vertical extents in window pixels, y growing downwards. DebugOverlay_BeginDraw turns the depth
// test off, so the ticks show over the bars because they are batched after them.
constexpr float kBarTop = 10.0f, kBarBottom = 20.0f, kBarDepth = 0.5f;
constexpr float kTickTop = 8.0f, kTickDepth = 0.4f;
constexpr float kPanelHeight = 100.0f;

// The panel's tap sequences on the 10 x 10 grid: the four corners clockwise from the top left
// and the centre twice open it; then the top corners and the bottom corners, each twice,
// extend it.
constexpr uint32_t kOpenSequence[7] = {
    DebugOverlay_TapStep(0, 0, 1), DebugOverlay_TapStep(9, 0, 1), DebugOverlay_TapStep(9, 9, 1),
    DebugOverlay_TapStep(0, 9, 1), DebugOverlay_TapStep(0, 0, 1), DebugOverlay_TapStep(5, 5, 1),
    DebugOverlay_TapStep(5, 5, 1),
};
constexpr uint32_t kExtendSequence[8] = {
    DebugOverlay_TapStep(0, 0, 1), DebugOverlay_TapStep(0, 0, 1), DebugOverlay_TapStep(9, 0, 1),
    DebugOverlay_TapStep(9, 0, 1), DebugOverlay_TapStep(9, 9, 1), DebugOverlay_TapStep(9, 9, 1),
    DebugOverlay_TapStep(0, 9, 1), DebugOverlay_TapStep(0, 9, 1),
};

// Holds both per-frame data (the bars) and data that must outlive a frame (the statistics,
// drawnFrames and the tap progress). Starting a frame therefore clears fields one by one instead
// of assigning a fresh state.
DebugOverlayState s_state;
std::string s_banner;

// What DebugOverlay_BeginDraw saves for DebugOverlay_EndDraw.
struct SavedDrawState {
    int32_t zTest, cull, lighting, fog;
    gfx::DeviceMatrix projection, view;
    float nearPlane, farPlane;
    bool saved = false;
};
// There is one slot only, so a DebugOverlay_BeginDraw must be ended before the next one: a nested
// call would overwrite the outer caller's values.
SavedDrawState s_saved;

// The mode word is kept by Frame_Diagnostics and not in s_state, so DebugOverlay_ResetState leaves
// the shown displays as they are.
uint32_t Mode() {
    return static_cast<uint32_t>(Frame_DebugDisplay());
}
void SetMode(uint32_t mode) {
    Frame_SetDebugDisplay(static_cast<int32_t>(mode));
}

// Sets the projection as given: the half-pixel offset that projections set for drawing get is
// not applied (the overlay's view carries its own, and a saved projection has one already).
void SetProjectionExactly(const gfx::DeviceMatrix& matrix) {
    // The flag goes back to its previous value, not to true, so a caller that had the offset
    // switched off keeps it off.
    const bool offset = g_GRTransform.halfPixelOffset;
    g_GRTransform.halfPixelOffset = false;
    GR_Matrix_Set(kMatrixProjection, matrix);
    g_GRTransform.halfPixelOffset = offset;
}

int32_t ClientWidth() {
    return g_Display.backBufferWidth;
}
int32_t ClientHeight() {
    return g_Display.backBufferHeight;
}

// ---- the panel's input -------------------------------------------------------------------------

// The size the overlay pointer is measured in: view 0's port when the room shows views and view
// 0 is visible, else the room, else the client area.
void PointerSpace(int32_t* width, int32_t* height) {
    *width = ClientWidth();
    *height = ClientHeight();
    // Without a room the client size stands, and HandlePanelInput's scaling then leaves the
    // pointer unchanged.
    const CRunningRoom* room = Room_Current();
    if (room == nullptr) return;
    if (room->views_enabled && room->views[0].visible) {
        *width = room->views[0].port_width;
        *height = room->views[0].port_height;
    } else {
        *width = room->width;
        *height = room->height;
    }
}

// Advances the tap sequence with a release at the overlay pointer; true when it completes.
bool MatchTap(const uint32_t* sequence, int32_t length, int32_t px, int32_t py) {
    // The grid covers the requested window size. With a width of 800, px 790 gives 9.875 and so
    // column 9, while px 800 gives 10 and is refused. A tap refused for being off the grid leaves
    // the progress as it was.
    const int32_t requestedWidth = Window_GetRequestedWidth();
    const int32_t requestedHeight = Window_GetRequestedHeight();
    if (requestedWidth <= 0 || requestedHeight <= 0) return false;
    const auto column = static_cast<int32_t>(static_cast<float>(px) / static_cast<float>(requestedWidth) * 10.0f);
    const auto row = static_cast<int32_t>(static_cast<float>(py) / static_cast<float>(requestedHeight) * 10.0f);
    if (column < 0 || column > 9 || row < 0 || row > 9) return false;
    // Both sequences share this counter. That works because only one of them is tried per release,
    // chosen by the panel bit, and because completing a sequence sets it back to 0 for the other.
    int32_t& progress = s_state.tapProgress;
    if (progress >= length) progress = 0;
    // The reverse of DebugOverlay_TapStep: (9, 0, 1) is packed as 0x010009 and unpacks to column
    // 9, row 0, tolerance 1.
    const uint32_t step = sequence[progress];
    const auto stepColumn = static_cast<int32_t>(step & 0xFF);
    const auto stepRow = static_cast<int32_t>((step >> 8) & 0xFF);
    const auto tolerance = static_cast<int32_t>((step >> 16) & 0xFF);
    // With tolerance 1 the step (9, 0) accepts columns 8 and 9 and rows 0 and 1. A miss starts the
    // sequence over, and the missed tap is not tried again as a first step.
    if (std::abs(column - stepColumn) > tolerance || std::abs(row - stepRow) > tolerance) {
        progress = 0;
        return false;
    }
    if (++progress < length) return false;
    progress = 0;
    return true;
}

// Handles one release with at most one effect, tried in this order: the close box, the extended
// toggles, then the tap sequence that fits the current mode.
void HandlePanelInput() {
    if (!IO_MouseReleased(1, 0)) return;
    const int32_t clientWidth = ClientWidth(), clientHeight = ClientHeight();
    if (clientWidth <= 0 || clientHeight <= 0) return;
    int32_t roomWidth = 0, roomHeight = 0;
    PointerSpace(&roomWidth, &roomHeight);
    // Scales from client pixels to the pointer space, widening to 64 bits before the product so
    // that it cannot overflow. With a client width of 1920 and a room width of 640, overlayX 960
    // becomes 320.
    const auto px = static_cast<int32_t>(static_cast<int64_t>(IO_Current().overlayX) * roomWidth / clientWidth);
    const auto py = static_cast<int32_t>(static_cast<int64_t>(IO_Current().overlayY) * roomHeight / clientHeight);
    const int32_t requestedWidth = Window_GetRequestedWidth();
    uint32_t mode = Mode();
    if ((mode & DEBUG_OVERLAY_PANEL) != 0) {
        // The box around the "CLOSE" text of DrawPanel: at a width of 800 it takes px 721 to 783,
        // and the text starts at 720. The extended bit is cleared too, so the panel next opens in
        // its plain form. The bars and audio bits stay.
        if (requestedWidth - 80 < px && px < requestedWidth - 16 && 81 <= py && py <= 95) {
            SetMode(mode & ~(DEBUG_OVERLAY_PANEL | DEBUG_OVERLAY_EXTENDED));
            return;
        }
        if ((mode & DEBUG_OVERLAY_EXTENDED) != 0) {
            // These boxes match the texts DrawPanel prints at (10, 10) and (10, 30), so move them
            // together. The exclusive-or flips just the one display bit.
            if (11 <= px && px <= 73 && 11 <= py && py <= 25)
                SetMode(mode ^ DEBUG_OVERLAY_BARS);
            else if (10 < px && px < 74 && 30 < py && py < 46)
                SetMode(mode ^ DEBUG_OVERLAY_AUDIO_SOURCES);
            // In the extended panel a release never reaches MatchTap, since there is nothing
            // further to unlock.
            return;
        }
        if (MatchTap(kExtendSequence, 8, px, py)) SetMode(Mode() | DEBUG_OVERLAY_EXTENDED);
        return;
    }
    if (MatchTap(kOpenSequence, 7, px, py)) SetMode(Mode() | DEBUG_OVERLAY_PANEL);
}

// ---- drawing ------------------------------------------------------------------------------------

void DrawBars() {
    const float width = static_cast<float>(Window_GetRequestedWidth());
    const uint64_t frameEnd = s_state.barCount > 0 ? s_state.bars[0].end : s_state.frameStart;
    if (s_state.barCount > 0) {
        // One allocation serves all bars, six vertices each. If it yields null the bars are
        // skipped, but the ticks are still attempted.
        auto* v = static_cast<DebugVertex*>(GR_Batch_Alloc(static_cast<int32_t>(gfx::PrimitiveKind::TriangleList),
                                                           nullptr, sizeof(DebugVertex), 6 * s_state.barCount));
        if (v != nullptr) {
            for (int32_t i = 0; i < s_state.barCount; ++i) {
                const DebugBar& bar = s_state.bars[i];
                // A bar still open runs to the frame's end.
                const uint64_t end = bar.end != 0 ? bar.end : frameEnd;
                // The difference is read as signed, so a time before the frame's start would land
                // left of the window instead of far to the right. A bar starting 16,667
                // microseconds into the frame, at a width of 800, begins at about x 200.
                const float x0 =
                    static_cast<float>(static_cast<int64_t>(bar.start - s_state.frameStart)) / DEBUG_BARS_SCALE * width;
                const float x1 =
                    static_cast<float>(static_cast<int64_t>(end - s_state.frameStart)) / DEBUG_BARS_SCALE * width;
                const uint32_t colour = Debug_DeviceColour(bar.colour);
                DebugVertex* q = v + 6 * i;
                // Two triangles sharing the diagonal from top left to bottom right, since the
                // batch is a plain triangle list.
                q[0] = {x0, kBarTop, kBarDepth, colour, 0, 0};
                q[1] = {x1, kBarTop, kBarDepth, colour, 0, 0};
                q[2] = {x1, kBarBottom, kBarDepth, colour, 0, 0};
                q[3] = {x1, kBarBottom, kBarDepth, colour, 0, 0};
                q[4] = {x0, kBarBottom, kBarDepth, colour, 0, 0};
                q[5] = {x0, kBarTop, kBarDepth, colour, 0, 0};
            }
        }
    }
    // Ten vertices make five separate lines, from the left edge to the right.
    auto* ticks = static_cast<DebugVertex*>(
        GR_Batch_Alloc(static_cast<int32_t>(gfx::PrimitiveKind::LineList), nullptr, sizeof(DebugVertex), 10));
    if (ticks == nullptr) return;
    // The window spans 1/15 s, so each quarter marks 1/60 s. The integer division can leave the
    // last tick a little short of the edge: a width of 1366 gives 341, and the last tick stands at
    // 1364.
    const int32_t quarter = Window_GetRequestedWidth() / 4;
    for (int32_t i = 0; i < 5; ++i) {
        const auto x = static_cast<float>(i * quarter);
        ticks[2 * i] = {x, kTickTop, kTickDepth, kWhite, 0, 0};
        ticks[2 * i + 1] = {x, kBarBottom, kTickDepth, kWhite, 0, 0};
    }
}

// Lays the panel out in window pixels. HandlePanelInput repeats these positions as numbers of its
// own, so a text moved here needs its box moved there.
void DrawPanel(uint32_t mode) {
    const int32_t width = Window_GetRequestedWidth();
    Debug_DrawRect(0.0f, 0.0f, static_cast<float>(width), kPanelHeight, kPanelColour);
    // The banner is passed as an argument, not as the format, so a percent sign in it prints as
    // itself.
    if (!s_banner.empty()) DebugFont_PrintCentred(34.0f, width, kWhite, "%s", s_banner.c_str());
    const GameData& game = Game_Data();
    if (game.has_header) {
        DebugFont_PrintCentred(54.0f, width, kWhite, "Game : %s v%d.%d",
                               game.header.game_name != nullptr ? game.header.game_name : "",
                               game.options.version_major, game.options.version_minor);
    }
    DebugFont_PrintPlain(static_cast<float>(width - 80), 80.0f, kWhite, "CLOSE");
    if ((mode & DEBUG_OVERLAY_EXTENDED) != 0) {
        DebugFont_PrintPlain(10.0f, 10.0f, kWhite, (mode & DEBUG_OVERLAY_BARS) != 0 ? "FPS : ON" : "FPS : OFF");
        DebugFont_PrintPlain(10.0f, 30.0f, kWhite,
                             (mode & DEBUG_OVERLAY_AUDIO_SOURCES) != 0 ? "AUDIO : ON" : "AUDIO : OFF");
    }
}

} // namespace

const DebugOverlayState& DebugOverlay_State() {
    return s_state;
}

void DebugOverlay_ResetState() {
    s_state = DebugOverlayState{};
}

// Copies the text, so the caller's buffer need not outlive the call. An empty banner makes
// DrawPanel leave the line out.
void DebugOverlay_SetBanner(const char* banner) {
    s_banner = banner != nullptr ? banner : "";
}

float DebugOverlay_PotentialFps() {
    return s_state.potentialFps;
}

// Abandons any frame in progress, so the next DebugBars_Begin starts a new one. The frame-rate
// statistics and the tap progress are kept.
void DebugOverlay_Reset() {
    s_state.openCount = 0;
    s_state.unrecordedOpen = 0;
    s_state.frameBegun = false;
    // Called for its effect alone, the result being dropped, and only once a device exists.
    if (g_Display.device != nullptr) Text_DebugFontTexture();
    s_state.lineHeight = DebugFont_LineHeight();
}

// The counts must be cleared before "Total" is opened, so that it takes index 0, where DrawBars
// and DebugOverlay_Draw look for it.
void DebugBars_BeginFrame() {
    s_state.barCount = 0;
    s_state.openCount = 0;
    s_state.unrecordedOpen = 0;
    // Must be set before the DebugBars_Begin call below, which would otherwise call back into this
    // function without end.
    s_state.frameBegun = true;
    s_state.frameStart = Debug_Clock();
    DebugOverlay_TextureSwaps = 0;
    DebugOverlay_DrawCalls = 0;
    DebugBars_Begin(kTotalColour, "Total");
}

void DebugBars_Begin(uint32_t colour, const char* name) {
    if (!s_state.frameBegun) DebugBars_BeginFrame();
    if (s_state.barCount >= DEBUG_BARS_MAX || s_state.openCount >= DEBUG_BARS_OPEN_MAX) {
        // Not recorded: its End must not close the bar below it.
        ++s_state.unrecordedOpen;
        return;
    }
    DebugBar& bar = s_state.bars[s_state.barCount];
    bar.start = Debug_Clock();
    bar.end = 0;
    bar.colour = colour;
    bar.name = name;
    // The open list is a stack of bar indices, not of bars. "Total" stores index 0 in open[0], and
    // a section nested in it stores 1 in open[1].
    s_state.open[s_state.openCount++] = s_state.barCount++;
}

// Refused sections are closed first because they are always the innermost: while one is open
// nothing is popped, so the limit that refused it still holds and refuses later ones too. With 20
// bars open, a 21st Begin only raises the counter, its End lowers it again, and the End after that
// closes the 20th bar.
void DebugBars_End() {
    if (s_state.unrecordedOpen > 0) {
        --s_state.unrecordedOpen;
        return;
    }
    // An End without a matching Begin is ignored.
    if (s_state.openCount == 0) return;
    s_state.bars[s_state.open[--s_state.openCount]].end = Debug_Clock();
}

// Closes the frame's timing, derives the rates, handles the panel's taps and then draws. "Total"
// is closed first, so the overlay's own drawing is not counted in it.
void DebugOverlay_Draw() {
    if (!s_state.frameBegun) DebugBars_BeginFrame();
    // When every section was ended properly, the bar still open is "Total", and this stamps the
    // end of the frame.
    if (s_state.openCount > 0) s_state.bars[s_state.open[--s_state.openCount]].end = Debug_Clock();
    s_state.openCount = 0;
    s_state.unrecordedOpen = 0;

    const DebugBar& total = s_state.bars[0];
    // The comparison keeps the unsigned subtraction from wrapping to a huge time when the bar has
    // no later end.
    const uint64_t totalTime = total.end > total.start ? total.end - total.start : 0;
    const uint64_t present = GR_LastPresentTime > 0 ? static_cast<uint64_t>(GR_LastPresentTime) : 0;
    // A frame that took no measurable time has no rate: 0, not an infinity cast to an integer.
    const uint64_t frameTime = totalTime + present;
    // The shown rate includes the last present time, while the potential rate leaves it out. With
    // 10,000 microseconds of "Total" and 6,000 of present, fps is 62 and potentialFps is 100.
    s_state.fps =
        frameTime > 0 ? static_cast<int32_t>(static_cast<float>(1000000.0 / static_cast<double>(frameTime))) : 0;
    s_state.potentialFps = totalTime > 0 ? static_cast<float>(1000000.0 / static_cast<double>(totalTime)) : 0.0f;
    Variable_GlobalState().fps_real = s_state.potentialFps;

    // The counter is raised after this test, so the first 101 draws stay out of the statistics.
    if (s_state.drawnFrames > DEBUG_OVERLAY_SETTLE_FRAMES) {
        if (s_state.fps < s_state.minFps) s_state.minFps = s_state.fps;
        if (s_state.fps > s_state.maxFps) s_state.maxFps = s_state.fps;
        // A running average in which the newest frame weighs half, not a mean over the run. From
        // the initial 30, two frames at 60 give 45 and then 52. The sum is made in 64 bits so that
        // it cannot overflow.
        s_state.avgFps = static_cast<int32_t>((static_cast<int64_t>(s_state.fps) + s_state.avgFps) / 2);
    }
    ++s_state.drawnFrames;

    // Runs even when nothing is shown, because the hidden panel is opened by taps. The mode is
    // read afterwards, so a change shows in this same frame.
    HandlePanelInput();
    const uint32_t mode = Mode();
    // The extended bit is absent because it only adds to the panel and draws nothing alone.
    const uint32_t shown =
        DEBUG_OVERLAY_BARS | DEBUG_OVERLAY_PANEL | DEBUG_OVERLAY_AUDIO_SOURCES | DEBUG_OVERLAY_AUDIO_SYNC;
    if ((mode & shown) != 0 && g_Display.device != nullptr) {
        DebugOverlay_BeginDraw();
        if ((mode & DEBUG_OVERLAY_BARS) != 0) {
            if (!Run_DebuggerPaused()) DrawBars();
            DebugFont_Printf(0.0f, 0.0f, kBlack, kWhite, "%dfps\t\t(%d)(%d)", s_state.fps, DebugOverlay_TextureSwaps,
                             DebugOverlay_DrawCalls);
        }
        if ((mode & DEBUG_OVERLAY_PANEL) != 0) DrawPanel(mode);
        if ((mode & DEBUG_OVERLAY_AUDIO_SOURCES) != 0) Audio_DrawDebugSources();
        if ((mode & DEBUG_OVERLAY_AUDIO_SYNC) != 0) Audio_DrawSyncDebug();
        DebugOverlay_EndDraw();
    }
    // The next Begin or scene now starts a new frame. Until then the finished bars can still be
    // read through DebugOverlay_State.
    s_state.frameBegun = false;
}

void DebugOverlay_BeginDraw() {
    const int32_t width = ClientWidth();
    const int32_t height = ClientHeight();
    // Paired with the Pop at the end of DebugOverlay_EndDraw. The states and matrices below must
    // be read before anything here changes them.
    g_GPUState.Push();
    SavedDrawState& saved = s_saved;
    saved.zTest = g_GPUState.GetRenderState(kGPUZTestEnable);
    saved.cull = g_GPUState.GetRenderState(kGPUCullMode);
    saved.lighting = g_GPUState.GetRenderState(kGPULighting);
    saved.fog = g_GPUState.GetRenderState(kGPUFogEnable);
    GR_Matrix_Get(kMatrixProjection, &saved.projection);
    GR_Matrix_Get(kMatrixView, &saved.view);
    saved.nearPlane = g_GRTransform.nearPlane;
    saved.farPlane = g_GRTransform.farPlane;
    saved.saved = true;

    // Stands in for an empty client area, so that the divisions below never divide by zero.
    const float safeWidth = width > 0 ? static_cast<float>(width) : 1.0f;
    const float safeHeight = height > 0 ? static_cast<float>(height) : 1.0f;
    gfx::DeviceMatrix view = gfx::DeviceMatrix::Identity();
    // Moves the origin from the centre to the top left corner, with a small offset of one over the
    // size. For 800 x 600 the shifts are -400.00125 and about -299.99833. The depth of 16000 puts
    // flat geometry well inside the 1 to 32000 range.
    view.m[3][0] = -static_cast<float>(width / 2) - 1.0f / safeWidth;
    view.m[3][1] = -static_cast<float>(height / 2) + 1.0f / safeHeight;
    view.m[3][2] = 16000.0f;
    GR_Matrix projection{};
    // The negative height turns the y axis over, so y grows downwards as the bar and text
    // positions expect.
    GR_Matrix_Ortho(&projection, static_cast<float>(width), -static_cast<float>(height), 1.0f, 32000.0f);
    gfx::DeviceMatrix deviceProjection;
    // A plain byte copy, which relies on both matrix types having the same size and layout.
    std::memcpy(&deviceProjection, &projection, sizeof deviceProjection);
    GR_Matrix_Set(kMatrixView, view);
    SetProjectionExactly(deviceProjection);
    g_GRTransform.nearPlane = 1.0f;
    g_GRTransform.farPlane = 32000.0f;

    g_GPUState.SetRenderState(kGPUCullMode, 0);
    g_GPUState.SetRenderState(kGPUZTestEnable, 0);
    g_GPUState.SetRenderState(kGPULighting, 0);
    g_GPUState.SetRenderState(kGPUFogEnable, 0);
    g_GPUState.SetRenderState(kGPUBlendEnable, 1);
    GR_Matrix_Set(kMatrixWorld, gfx::DeviceMatrix::Identity());
    GR_Tex_Bind(0, GR_Texture_Get(Text_DebugFontTexture()));
}

void DebugOverlay_EndDraw() {
    // Must come first: vertices still in the batch would otherwise be drawn with the restored
    // matrices and states.
    GR_Batch_Flush();
    GR_Tex_Bind(0, nullptr);
    const SavedDrawState& saved = s_saved;
    if (saved.saved) {
        g_GPUState.SetRenderState(kGPUCullMode, saved.cull);
        g_GPUState.SetRenderState(kGPUZTestEnable, saved.zTest);
        g_GPUState.SetRenderState(kGPULighting, saved.lighting);
        g_GPUState.SetRenderState(kGPUFogEnable, saved.fog);
        g_GPUState.SetRenderState(kGPUBlendEnable, 1);
        SetProjectionExactly(saved.projection);
        GR_Matrix_Set(kMatrixView, saved.view);
        g_GRTransform.nearPlane = saved.nearPlane;
        g_GRTransform.farPlane = saved.farPlane;
        s_saved.saved = false;
    }
    g_GPUState.Pop();
}

// A run too short to pass the settling frames logs the initial values: 2147483647, -2147483648 and
// 30.
void DebugOverlay_LogFps() {
    static const char kRule[] = "---------------------------------------------------------------\n";
    g_DebugConsole->Output("%s", kRule);
    g_DebugConsole->Output("minFPS, maxFPS, avgFPS\n");
    g_DebugConsole->Output("%d, %d, %d\n", s_state.minFps, s_state.maxFps, s_state.avgFps);
    g_DebugConsole->Output("%s", kRule);
}
