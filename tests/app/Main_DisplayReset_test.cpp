// Display changes through the program's own services: the frame loop counts down the countdown
// that the window and display built-ins set, and resets the device with the program's reset.
//
// On the recording device: a size request resets ten frames on with the new back-buffer size,
// display_reset and a full-screen switch on the next frame. The frame of the reset steps the game
// as every other frame does, and its drawing pass makes the lost application surface again under
// its id and stretches it over the new back buffer.
//
// On a real window (an X server of the test's own, OpenGL through the X driver): the window is
// named by the caption kept before it was made, and by window_set_caption; the window, as
// the X server has it, and the back buffer take the requested size, and the frame after the
// reset covers the whole new back buffer; in full screen, which no window manager grants there,
// the window covers the X server's screen and the picture fills it. That run happens in a child
// process that leaves with _exit: the graphics driver's threads would make the leak checker's
// tracer crash at the end of the process, and this way the program's other tests keep their
// leak checks.
#include "Runner_Process.h"

#include "app/Main_Graphics.h"
#include "app/Main_Views.h"
#include "builtins/Builtin_Display.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_Screen.h"
#include "gfx/GR_Surface.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/Gfx_Hooks.h"
#include "gfx/Window_Helpers.h"
#include "gfx/Window_Main.h"
#include "gfx/device/recording/Recording_Device.h"
#include "render/AppSurface_Main.h"
#include "support/Builtin_ListCaller.h"
#include "support/Child_Process.h"
#include "support/Gfx_Golden.h"
#include "support/Gfx_Test_Support.h"
#include "support/Hooks_Edit.h"
#include "support/Test_Clock.h"
#include "world/Step_TestGame.h"
#include "world/Variable_Global_BuiltIn.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>
// X11's headers (through SDL_syswm.h) define short macros; later files of a unity batch use the
// names Always (FamilyMode::Always of the built-in families) and None (IORecordMode::None).
#undef Always
#undef None

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace step_test;
using runner_process::XvfbServer;

constexpr int32_t kGameWidth = 640, kGameHeight = 480;
// The room's colour: the same in either channel order, so every pixel the frame shows has it.
constexpr uint32_t kRoomColour = 0x50A050;

// One room with view 0 on (a 320 x 240 view shown through a port as large as the window) and one
// instance whose step and draw events are logged.
void FillViewRoom(gamefile::Writer& writer) {
    gamefile::ObjectDef object{.name = "obj_watched"};
    object.events = {Ev(3, 0, kStep), Ev(8, 0, kDraw)};
    writer.Objects({object});
    gamefile::RoomDef room{
        .name = "room_views", .width = 1000, .height = 1000, .speed = 60, .colour = kRoomColour, .flags = 0x1};
    room.views[0] = {.visible = 1, .width = 320, .height = 240, .port_width = kGameWidth, .port_height = kGameHeight};
    room.instances = {{.x = 10, .y = 10, .object = 0, .id = 100001}};
    writer.Rooms({room});
}

void Apply(const char* name, std::vector<double> numbers) {
    std::vector<RValue> args;
    for (double number : numbers) args.push_back(make_real(number));
    RValue result = CallFromList(Display_Builtins(), name, std::move(args));
    RValue_Free(result);
}
double Query(const char* name) {
    return NumberFromList(Display_Builtins(), name, {});
}

// The program's resets, counted on their way to the program's own service.
int32_t s_resets = 0;
void (*s_programReset)() = nullptr;
void CountedReset() {
    ++s_resets;
    s_programReset();
}

// The game run by the program's frame loop, with the program's frame hooks, display services and
// drawing pass, on the recording device or on a window of its own.
class DisplayProgram {
public:
    DisplayProgram()
        : game(FillViewRoom, 24, gamefile::HeaderDef{.version = 16, .last_instance_id = 100010, .room_order = {0}}) {}

    // "" when the game runs, else why it cannot here.
    std::string Open(bool onWindow) {
        if (!game.loaded) return "the game did not load: " + game.Error();
        savedRunner = World_Hooks().events.codeRunner;
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, LogEvent);
        savedGlobals = World_Hooks().globals;
        savedSurfaceHooks = Gfx_Hooks().surface;
        savedScreenHooks = Gfx_Hooks().screen;
        // The program's start-up: the window, the device, the application surface.
        g_Display = SDisplayState{};
        if (!Window_Create(kGameWidth, kGameHeight, 0, !onWindow)) return "no window can be made here";
        if (!GR_D3D_Init(g_Window.window, kGameWidth, kGameHeight, 0, !onWindow)) {
            Window_Destroy();
            return "no OpenGL 3.3 context can be made here";
        }
        opened = true;
        recording = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        GR_ViewPort_Init();
        AppSurface_ResetForGame(kGameWidth, kGameHeight);
        Run_Reset();
        ReplaceWorldHooks(&WorldHooks::step, {});
        Main_InstallGraphicsRunHooks();
        Main_InstallViewHooks();
        RunServices services = World_Hooks().run;
        s_programReset = services.displayReset;
        services.displayReset = s_programReset != nullptr ? CountedReset : nullptr;
        ReplaceWorldHooks(&WorldHooks::run, services);
        s_resets = 0;
        Run_SetFramePacing(false);
        Run_Start();
        if (Run_GetRunning() != 1) return "the game did not start";
        RunFrame(); // the application surface exists from the first drawing pass on
        surface = g_ApplicationSurface.id;
        return GR_Surface_Exists(surface) ? "" : "the drawing pass made no application surface";
    }
    void Close() {
        ReplaceWorldHooks(&WorldHooks::frame, {nullptr, nullptr});
        ReplaceWorldHooks(&WorldHooks::step, {});
        Run_Reset();
        GfxHooks gfx = Gfx_Hooks();
        gfx.savePathMapper = nullptr;
        Gfx_SetHooks(gfx);
        ReplaceWorldHooks(&WorldHooks::globals, savedGlobals);
        gfx = Gfx_Hooks();
        gfx.surface = savedSurfaceHooks;
        gfx.screen = savedScreenHooks;
        Gfx_SetHooks(gfx);
        if (opened) {
            GR_Surface_FreeAll();
            GR_Texture_FreeAll();
            GR_Shutdown();
            Window_Destroy();
        }
        opened = false;
        g_Display = SDisplayState{};
        ReplaceWorldHooks(&WorldHooks::events, &WorldHooks::Events::codeRunner, savedRunner);
    }

    // One frame; gives what its step logged.
    std::vector<std::string> RunFrame() {
        Log().clear();
        if (recording != nullptr) recording->ClearRecord();
        resetsBefore = s_resets;
        Run_Frame();
        return Log();
    }
    bool FrameReset() const { return s_resets > resetsBefore; }
    // Frames until one resets the device (at most `limit`): how many ran, or -1.
    int32_t FramesUntilReset(int32_t limit) {
        for (int32_t frame = 1; frame <= limit; ++frame) {
            const std::vector<std::string> stepped = RunFrame();
            EXPECT_EQ(stepped, (std::vector<std::string>{"Step 100001", "Draw 100001"}))
                << "frame " << frame << " steps and draws the game as every frame does";
            if (FrameReset()) return frame;
        }
        return -1;
    }

    object_test::TableGame game;
    TestClock clock{1000000};
    EventCodeRunner savedRunner = nullptr;
    GlobalVariableHooks savedGlobals{};
    SSurfaceHooks savedSurfaceHooks{};
    SScreenHooks savedScreenHooks{};
    bool opened = false;
    gfx::RecordingDevice* recording = nullptr; // null on a window
    int32_t surface = -1;
    int32_t resetsBefore = 0;
};

// The application surface after a reset: made again by the same frame's drawing pass under its
// id and at its size.
void ExpectTheApplicationSurfaceMadeAgain(int32_t surface, int32_t width = kGameWidth, int32_t height = kGameHeight) {
    EXPECT_EQ(g_ApplicationSurface.id, surface);
    EXPECT_EQ(Variable_GlobalState().application_surface, surface);
    EXPECT_TRUE(GR_Surface_Exists(surface));
    EXPECT_EQ(GR_Surface_GetWidth(surface), width);
    EXPECT_EQ(GR_Surface_GetHeight(surface), height);
}

class ProgramDisplayReset : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string failed = program.Open(false);
        ASSERT_EQ(failed, "");
        ASSERT_NE(program.recording, nullptr);
    }
    void TearDown() override { program.Close(); }

    // The size of the reset the last frame made (0 x 0 when it made none).
    void ResetSize(int32_t* width, int32_t* height) const {
        *width = *height = 0;
        for (const gfx::RecordedCall& call : program.recording->Calls()) {
            if (call.kind != gfx::RecordedCallKind::Reset) continue;
            *width = call.first;
            *height = int32_t(call.second);
        }
    }
    // The right and bottom edges of the last drawing of the application surface in the frame:
    // the area of the back buffer it was stretched over.
    bool SurfaceDrawnOver(float* right, float* bottom) const {
        const STexture* texture = GR_Texture_Get(GR_Surface_GetTexture(program.surface));
        if (texture == nullptr) return false;
        const gfx::RecordedDraw* last = nullptr;
        for (const gfx::RecordedDraw& draw : program.recording->Draws())
            if (draw.texture == texture->texture) last = &draw;
        if (last == nullptr || last->vertexCount == 0) return false;
        *right = *bottom = 0.0f;
        for (int32_t vertex = 0; vertex < last->vertexCount; ++vertex) {
            float position[2];
            std::memcpy(position, last->vertices.data() + size_t(vertex) * size_t(last->stride), sizeof position);
            *right = std::max(*right, position[0]);
            *bottom = std::max(*bottom, position[1]);
        }
        return true;
    }

    DisplayProgram program;
};

TEST_F(ProgramDisplayReset, TheProgramInstallsTheDisplaysCountdownAndItsReset) {
    EXPECT_EQ(World_Hooks().run.deviceResetCountdown, &g_Display.resizeCountdown);
    EXPECT_EQ(World_Hooks().run.displayCheckResize, &GR_Display_CheckResize);
    EXPECT_EQ(s_programReset, &Graphics_ResetDisplay);
}

TEST_F(ProgramDisplayReset, EachDisplayChangeResetsTheDeviceAfterItsCountdown) {
    struct Case {
        const char* what;
        const char* builtin;
        std::vector<double> args;
        int32_t frames;        // until the reset
        int32_t width, height; // of the back buffer it makes
        bool windowed;
        bool verticalSync;
    };
    const Case cases[] = {
        {"a size request", "window_set_size", {800, 600}, 10, 800, 600, true, false},
        {"display_reset with vertical sync", "display_reset", {0, 1}, 1, kGameWidth, kGameHeight, true, true},
        {"the alternate sync method",
         "display_set_windows_alternate_sync",
         {1},
         1,
         kGameWidth,
         kGameHeight,
         true,
         true},
        // Headless there is no display whose size full screen could take.
        {"full screen", "window_set_fullscreen", {1}, 1, kGameWidth, kGameHeight, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Apply(c.builtin, c.args);
        EXPECT_EQ(program.FramesUntilReset(12), c.frames);
        EXPECT_EQ(g_Display.resizeCountdown, 0);
        EXPECT_EQ(program.recording->CountCalls(gfx::RecordedCallKind::Reset), 1);
        int32_t width = 0, height = 0;
        ResetSize(&width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(program.recording->Parameters().windowed, c.windowed);
        EXPECT_EQ(program.recording->Parameters().waitForVerticalSync, c.verticalSync);
        EXPECT_EQ(g_Display.backBufferWidth, c.width);
        EXPECT_EQ(g_Display.backBufferHeight, c.height);
        EXPECT_EQ(Query("window_get_fullscreen"), c.windowed ? 0 : 1);
        if (c.windowed) {
            EXPECT_EQ(Query("window_get_width"), c.width);
            EXPECT_EQ(Query("window_get_height"), c.height);
        }
        ExpectTheApplicationSurfaceMadeAgain(program.surface);
        float right = 0.0f, bottom = 0.0f;
        ASSERT_TRUE(SurfaceDrawnOver(&right, &bottom));
        EXPECT_EQ(right, float(c.width));
        EXPECT_EQ(bottom, float(c.height));
        EXPECT_EQ(program.FramesUntilReset(12), -1) << "nothing is pending any more";
    }
}

TEST_F(ProgramDisplayReset, LeavingFullScreenComesBackToTheWindowedSizeOnTheNextFrame) {
    // As the game sizes its window: the application surface and the window alike.
    AppSurface_RequestResize(720, 540);
    Apply("window_set_size", {720, 540});
    ASSERT_EQ(program.FramesUntilReset(12), 10);
    Apply("window_set_fullscreen", {1});
    ASSERT_EQ(program.FramesUntilReset(2), 1);
    EXPECT_FALSE(program.recording->Parameters().windowed);
    Apply("window_set_fullscreen", {0});
    EXPECT_EQ(program.FramesUntilReset(2), 1);
    int32_t width = 0, height = 0;
    ResetSize(&width, &height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 540);
    EXPECT_TRUE(program.recording->Parameters().windowed);
    EXPECT_EQ(Query("window_get_width"), 720);
    EXPECT_EQ(Query("window_get_height"), 540);
}

TEST_F(ProgramDisplayReset, ASizeRequestThenDisplayResetInOneStepResetOnceOnTheNextFrame) {
    // What the game does at its start: the size from its settings, then display_reset.
    Apply("window_set_size", {800, 600});
    Apply("display_reset", {0, 0});
    EXPECT_EQ(program.FramesUntilReset(1), 1);
    EXPECT_EQ(program.recording->CountCalls(gfx::RecordedCallKind::Reset), 1);
    int32_t width = 0, height = 0;
    ResetSize(&width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(program.FramesUntilReset(12), -1);
}

TEST_F(ProgramDisplayReset, ARoomEnteredAfterTheWindowTookItsSizeKeepsThatSize) {
    // The game sizes its window from its settings once, then goes from room to room; each room
    // start sizes the screen to the room, and that must not take the window back.
    Apply("window_set_size", {800, 600});
    ASSERT_EQ(program.FramesUntilReset(12), 10);
    Event_SetNewRoom(0);
    program.RunFrame();
    ASSERT_EQ(Run_CurrentRoomIndex(), 0);
    EXPECT_EQ(g_Display.resizeCountdown, 0);
    EXPECT_EQ(program.FramesUntilReset(12), -1);
    EXPECT_EQ(g_Display.backBufferWidth, 800);
    EXPECT_EQ(g_Display.backBufferHeight, 600);
    EXPECT_EQ(Query("window_get_width"), 800);
    EXPECT_EQ(Query("window_get_height"), 600);
}

// --- On a real window ---------------------------------------------------------------------------

// The back buffer as the last frame left it, read just before the frame was shown.
std::vector<uint8_t> s_frame;
int32_t s_frameWidth = 0, s_frameHeight = 0;
RunFrameEnd s_endFrame = nullptr;
void ReadThenEndFrame(bool present) {
    s_frameWidth = g_Display.backBufferWidth;
    s_frameHeight = g_Display.backBufferHeight;
    s_frame = gfx::test::ReadBackBufferRGBA(s_frameWidth, s_frameHeight);
    s_endFrame(present);
}

// The window's place and size as the X server has it (through the X library the video driver
// loaded), or false when it cannot be asked. Without a window manager the window is a child of
// the root, so its place is its place on the screen.
bool ServerWindowGeometry(SDL_Window* window, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return false;
    using GetGeometry = int (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    auto getGeometry = reinterpret_cast<GetGeometry>(dlsym(library, "XGetGeometry"));
    Window root = 0;
    int left = 0, top = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    const bool read = getGeometry != nullptr && getGeometry(info.info.x11.display, info.info.x11.window, &root, &left,
                                                            &top, &w, &h, &border, &depth) != 0;
    dlclose(library);
    *x = left;
    *y = top;
    *width = int32_t(w);
    *height = int32_t(h);
    return read;
}

// The window's name as the X server has it, or "?" when it cannot be asked.
std::string ServerWindowName(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return "?";
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return "?";
    using GetName = int (*)(Display*, Window, XTextProperty*);
    using Free = int (*)(void*);
    auto getName = reinterpret_cast<GetName>(dlsym(library, "XGetWMName"));
    auto release = reinterpret_cast<Free>(dlsym(library, "XFree"));
    std::string name = "?";
    XTextProperty property{};
    if (getName != nullptr && release != nullptr &&
        getName(info.info.x11.display, info.info.x11.window, &property) != 0 && property.value != nullptr) {
        name.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        release(property.value);
    }
    dlclose(library);
    return name;
}

// Every pixel of the last frame shows the room's colour (the application surface stretched over
// the whole back buffer).
void ExpectTheFrameFilledWithTheRoom(int32_t width, int32_t height) {
    ASSERT_EQ(s_frameWidth, width);
    ASSERT_EQ(s_frameHeight, height);
    ASSERT_EQ(s_frame.size(), size_t(width) * size_t(height) * 4u);
    int64_t room = 0;
    for (size_t i = 0; i < s_frame.size(); i += 4)
        room += s_frame[i] == 0x50 && s_frame[i + 1] == 0xA0 && s_frame[i + 2] == 0x50;
    EXPECT_EQ(room, int64_t(width) * height) << "pixels of the room's colour";
    const size_t corner = (size_t(height - 1) * size_t(width) + size_t(width - 1)) * 4u;
    EXPECT_EQ(s_frame[corner + 1], 0xA0) << "the bottom right corner";
}

// The window, as the X server has it, the back buffer, the window's size as the built-ins read it
// and the last frame all at one size.
void ExpectThePictureLaidOutFor(int32_t width, int32_t height) {
    int32_t serverX = 0, serverY = 0, serverWidth = 0, serverHeight = 0;
    EXPECT_TRUE(ServerWindowGeometry(g_Window.window, &serverX, &serverY, &serverWidth, &serverHeight));
    EXPECT_EQ(serverWidth, width);
    EXPECT_EQ(serverHeight, height);
    EXPECT_EQ(g_Display.backBufferWidth, width);
    EXPECT_EQ(g_Display.backBufferHeight, height);
    EXPECT_EQ(Query("window_get_width"), width);
    EXPECT_EQ(Query("window_get_height"), height);
    ExpectTheFrameFilledWithTheRoom(width, height);
}

// The same, with SDL's drawable at that size too (a windowed window).
void ExpectTheWindowAndBackBufferAt(int32_t width, int32_t height) {
    ExpectThePictureLaidOutFor(width, height);
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(g_Window.window, &drawableWidth, &drawableHeight);
    EXPECT_EQ(drawableWidth, width);
    EXPECT_EQ(drawableHeight, height);
}

// A child's run of the program on a window of the X server `display`, its first frame made and
// read: 0 when the expectations of `body` held, kChildSkipped without an OpenGL 3.3 context,
// else 1.
// The caption the program keeps when it makes its window (the game's display name).
constexpr const char* kCaption = "The display test";

int RunOnTheWindow(const std::string& display, const std::function<void(DisplayProgram&)>& body) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    Window_SetCaption(kCaption);
    DisplayProgram program;
    const std::string failed = program.Open(true);
    if (!failed.empty()) {
        program.Close();
        std::fprintf(stderr, "%s\n", failed.c_str());
        return test_support::kChildSkipped;
    }
    gfx::test::PinDriverLibraries();
    s_endFrame = World_Hooks().frame.end;
    ReplaceWorldHooks(&WorldHooks::frame, {World_Hooks().frame.begin, ReadThenEndFrame});
    program.RunFrame();
    body(program);
    program.Close();
    return ::testing::Test::HasFailure() ? 1 : 0;
}

// Size requests on the window.
void ResizeOnTheWindow(DisplayProgram& program) {
    ExpectTheWindowAndBackBufferAt(kGameWidth, kGameHeight);
    // The window is made with the kept caption as its name; window_set_caption renames it.
    EXPECT_EQ(ServerWindowName(g_Window.window), kCaption);
    RValue renamed = CallFromList(Display_Builtins(), "window_set_caption", {make_string("Stage 2")});
    RValue_Free(renamed);
    program.RunFrame();
    EXPECT_EQ(ServerWindowName(g_Window.window), "Stage 2");

    // As the game sizes its window: the application surface and the window alike.
    AppSurface_RequestResize(720, 540);
    Apply("window_set_size", {720, 540});
    EXPECT_EQ(program.FramesUntilReset(12), 10);
    EXPECT_EQ(g_Display.resizeCountdown, 0);
    ExpectTheWindowAndBackBufferAt(720, 540);
    ExpectTheApplicationSurfaceMadeAgain(program.surface, 720, 540);
    // The window's own notices of its new size start no further reset.
    EXPECT_EQ(program.FramesUntilReset(12), -1);
    ExpectTheWindowAndBackBufferAt(720, 540);

    Apply("display_reset", {0, 0});
    EXPECT_EQ(program.FramesUntilReset(2), 1);
    ExpectTheWindowAndBackBufferAt(720, 540);
    ExpectTheApplicationSurfaceMadeAgain(program.surface, 720, 540);
}

// Resizes the window behind SDL's back, as a window manager granting full screen does: through
// the X library the video driver loaded, waiting for the server to apply it.
bool ResizeOnTheServer(SDL_Window* window, int32_t width, int32_t height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return false;
    using Resize = int (*)(Display*, Window, unsigned, unsigned);
    using Sync = int (*)(Display*, int);
    auto resize = reinterpret_cast<Resize>(dlsym(library, "XResizeWindow"));
    auto sync = reinterpret_cast<Sync>(dlsym(library, "XSync"));
    const bool done = resize != nullptr && sync != nullptr;
    if (done) {
        resize(info.info.x11.display, info.info.x11.window, unsigned(width), unsigned(height));
        sync(info.info.x11.display, 0);
    }
    dlclose(library);
    return done;
}

// The window's place on the screen as the X server has it.
void ExpectTheWindowAt(int32_t x, int32_t y) {
    int32_t serverX = 0, serverY = 0, width = 0, height = 0;
    ASSERT_TRUE(ServerWindowGeometry(g_Window.window, &serverX, &serverY, &width, &height));
    EXPECT_EQ(serverX, x);
    EXPECT_EQ(serverY, y);
}

// A full-screen request on an X server without a window manager (its screen 800 x 600): nothing
// makes the window full screen, so the runner makes it cover the screen itself, with no border,
// and the picture fills it; leaving full screen gives back the windowed size, centred.
void FullScreenWithoutAWindowManager(DisplayProgram& program) {
    ExpectThePictureLaidOutFor(kGameWidth, kGameHeight);
    ExpectTheWindowAt(80, 60);

    Apply("window_set_fullscreen", {1});
    EXPECT_EQ(program.FramesUntilReset(2), 1);
    EXPECT_EQ(Query("window_get_fullscreen"), 1);
    ExpectThePictureLaidOutFor(800, 600);
    ExpectTheWindowAt(0, 0);
    EXPECT_TRUE(g_Display.coveringDisplay);
    EXPECT_NE(SDL_GetWindowFlags(g_Window.window) & SDL_WINDOW_BORDERLESS, 0u);
    ExpectTheApplicationSurfaceMadeAgain(program.surface);
    EXPECT_EQ(program.FramesUntilReset(3), -1) << "the window at the back buffer's size starts no reset";
    // The game places its window as it sets itself up: the window covering the screen stays.
    Apply("window_set_position", {50, 40});
    program.RunFrame();
    ExpectTheWindowAt(0, 0);

    // The window taking another size later (as when a window manager changes it): the next frame
    // resets the device, which covers the screen again.
    EXPECT_TRUE(ResizeOnTheServer(g_Window.window, 700, 500));
    EXPECT_EQ(program.FramesUntilReset(3), 2) << "one frame sees the new size, the next resets";
    ExpectThePictureLaidOutFor(800, 600);
    EXPECT_EQ(program.FramesUntilReset(3), -1);

    Apply("window_set_fullscreen", {0});
    EXPECT_EQ(program.FramesUntilReset(2), 1);
    EXPECT_EQ(Query("window_get_fullscreen"), 0);
    ExpectTheWindowAndBackBufferAt(kGameWidth, kGameHeight);
    ExpectTheWindowAt(80, 60);
    EXPECT_FALSE(g_Display.coveringDisplay);
    EXPECT_EQ(SDL_GetWindowFlags(g_Window.window) & SDL_WINDOW_BORDERLESS, 0u);
    ExpectTheApplicationSurfaceMadeAgain(program.surface);
}

TEST(ProgramDisplayResetOnAWindow, FullScreenWithoutAWindowManagerCoversTheScreenWithThePicture) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    const std::string display = server.Display();
    test_support::RunInChildProcess([&display] { return RunOnTheWindow(display, FullScreenWithoutAWindowManager); },
                                    "no OpenGL 3.3 context can be made here", "the program's process");
}

TEST(ProgramDisplayResetOnAWindow, TheWindowTakesItsCaptionAndWithTheBackBufferTheRequestedSize) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (tools/packages.txt lists it)";
    XvfbServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not report a display";
    const std::string display = server.Display();
    test_support::RunInChildProcess([&display] { return RunOnTheWindow(display, ResizeOnTheWindow); },
                                    "no OpenGL 3.3 context can be made here", "the program's process");
}

} // namespace
