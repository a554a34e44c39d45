// The action library's services over the program's subsystems. Each entry does what the
// built-in of the same purpose does (draw_text, sound_play, show_message, sprite_replace, ...),
// with the arguments the action hands over.
#include "app/Main_Actions.h"

#include "app/Main_Graphics.h"
#include "app/Main_PlatformFamily.h"
#include "audio/Audio_CD.h"
#include "audio/Audio_Main.h"
#include "audio/Audio_Voice.h"
#include "audio/Sound_Legacy.h"
#include "builtins/Builtin_Action.h"
#include "builtins/Builtin_Draw.h"
#include "builtins/Builtin_HighScore.h"
#include "builtins/Builtins_Hooks.h"
#include "gfx/GR_Primitive.h"
#include "gfx/GR_Text.h"
#include "gfx/Window_Helpers.h"
#include "gfx/Window_Main.h"
#include "input/Input_State.h"
#include "platform/Dialog_Input.h"
#include "platform/File_SaveArea.h"
#include "platform/File_System.h"
#include "platform/HighScore_Table.h"
#include "platform/Platform_Hooks.h"
#include "platform/Shell_Process.h"
#include "render/Room_Draw.h"
#include "resources/Background_Main.h"
#include "resources/Sprite_Class.h"
#include "resources/Sprite_Main.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
// The mouse entries receive only a button, so this file fixes the device: the three mouse
// functions below ask about device 0.
constexpr int32_t MOUSE_DEVICE = 0;

// ---- drawing -------------------------------------------------------------------------------------

// Text in the current font, colour and alignment, with the default line separation and no
// width limit.
void DrawText(float x, float y, const char* text) {
    Text_Draw(x, y, text, -1, -1);
}

void DrawTextTransformed(float x, float y, const char* text, float xscale, float yscale, float angle) {
    // The two -1 arguments mean the same as in DrawText, so scaling and rotation are the only
    // difference between the two entries.
    Text_DrawTransformed(x, y, text, -1, -1, xscale, yscale, angle);
}

void DrawRectangle(float x1, float y1, float x2, float y2, bool outline) {
    // The flag becomes an explicit 1 for an outline or 0 for a filled shape; the other outline
    // wrappers below do the same.
    GR_Draw_Rectangle(x1, y1, x2, y2, outline ? 1 : 0);
}

void DrawRectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         bool outline) {
    GR_Draw_RectangleColour(x1, y1, x2, y2, c1, c2, c3, c4, outline ? 1 : 0);
}

void DrawEllipse(float x1, float y1, float x2, float y2, bool outline) {
    GR_Draw_Ellipse(x1, y1, x2, y2, outline ? 1 : 0);
}

void DrawEllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    GR_Draw_EllipseColour(x1, y1, x2, y2, centre, edge, outline ? 1 : 0);
}

void DrawHealthbar(float x1, float y1, float x2, float y2, double amount, uint32_t back, uint32_t minimum,
                   uint32_t middle, uint32_t maximum, int32_t direction, bool showBack, bool showBorder) {
    // The amount arrives as a double and is narrowed to float here; the colours, direction and
    // both show flags pass through unchanged.
    GR_Draw_Healthbar(x1, y1, x2, y2, static_cast<float>(amount), back, minimum, middle, maximum, direction, showBack,
                      showBorder);
}

// At scale 1, white, fully opaque, over the current room's area.
bool DrawBackground(int32_t index, float x, float y, bool tiled) {
    // The lookup gives null for an index with no background. The test must stay ahead of the
    // DrawTiled call, and the false result tells the caller that nothing was drawn.
    CBackground* background = Background_Data(index);
    if (background == nullptr) return false;
    float width = 0, height = 0;
    Draw_RoomArea(&width, &height);
    // The single tiled flag fills both tiling parameters, so the background repeats along both
    // axes or along neither.
    background->DrawTiled(x, y, 1.0f, 1.0f, tiled, tiled, 0.0f, 0.0f, width, height, WHITE, 1.0f);
    return true;
}

// ---- sounds: the audio system when the game uses it, else the legacy sounds ------------------------

ActionSound SoundPlay(int32_t sound, bool loop) {
    // This test comes before any lookup, so with audio off even an index that has no sound reports
    // Done, not Missing.
    if (Audio_NoAudio()) return ActionSound::Done;
    if (Audio_IsAvailable()) {
        // On this path the index is handed over unchecked and the result is Done whatever it
        // names; Missing can come only from the legacy branch below.
        Audio_PlaySimpleSound(sound, 1.0f, loop ? 1 : 0);
        return ActionSound::Done;
    }
    CSound* legacy = Sound_Get(sound);
    if (legacy == nullptr) return ActionSound::Missing;
    // A legacy sound is addressed by its file name together with its slot. SoundStop and
    // SoundIsPlaying pass the same pair, and all three must agree to reach the same sound.
    Sound_Play(legacy->fileName.c_str(), legacy->GetSlot(), loop);
    return ActionSound::Done;
}

ActionSound SoundStop(int32_t sound) {
    // The tests run in the same order as in SoundPlay, so a stop goes to the system that the play
    // went to. Change the order in one and the others must follow.
    if (Audio_NoAudio()) return ActionSound::Done;
    if (Audio_IsAvailable()) {
        Audio_Stop(sound);
        return ActionSound::Done;
    }
    CSound* legacy = Sound_Get(sound);
    if (legacy == nullptr) return ActionSound::Missing;
    Sound_Stop(legacy->fileName.c_str(), legacy->GetSlot());
    return ActionSound::Done;
}

bool SoundIsPlaying(int32_t sound) {
    if (Audio_NoAudio()) return false;
    if (Audio_IsAvailable()) return Audio_IsPlaying(sound);
    CSound* legacy = Sound_Get(sound);
    // The null test has to come first because the right-hand side dereferences the pointer. A
    // missing sound therefore reads as not playing, and the caller cannot tell it from a stopped
    // one.
    return legacy != nullptr && Sound_IsPlaying(legacy->fileName.c_str(), legacy->GetSlot());
}

// ---- dialogs and the platform --------------------------------------------------------------------

// A message under the game's display name, as show_message shows it.
void ShowMessage(const char* text) {
    Main_ShowMessage(nullptr, text);
}

bool ShowQuestion(const char* text) {
    return Dialog_Question("", text);
}

// A headless run shows no browser: the page counts as not opened.
bool OpenWebPage(const char* address) {
    if (Platform_Hooks().headless) return false;
    // The pointer from c_str() is meant for the length of this call only; it should not be stored.
    return Shell_Open(address, "", Directory_GetCurrent().c_str());
}

bool MouseDown(int32_t button) {
    return IO_MouseDown(button, MOUSE_DEVICE);
}
bool MouseReleased(int32_t button) {
    return IO_MouseReleased(button, MOUSE_DEVICE);
}
int32_t MouseButton() {
    return IO_GetMouseButton(MOUSE_DEVICE);
}

// ---- resource replacement: the file is looked for where the loaders look (save area, game folder)

bool FileExists(const char* name) {
    // The save area is asked first and the game folder only when that fails; a file in either
    // place is enough.
    return LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name);
}

// The sound keeps its kind and preload flag.
bool SoundReplace(int32_t index, const char* file) {
    const CSound* sound = Sound_Get(index);
    // An index with no sound gives false without attempting the replacement. The old sound's
    // settings are read while the call is being made, and the pointer is not used afterwards, when
    // the entry may have changed.
    return sound != nullptr && Sound_Replace(index, file, sound->kind, sound->preload);
}

// The sprite keeps its flags and its origin.
bool SpriteReplace(int32_t index, const char* file, int32_t frames) {
    const CSprite* sprite = Sprite_Data(index);
    // The origin is passed on as it stands, not scaled to the new image: an origin of 16,16 on a
    // 32x32 sprite is still handed over as 16,16 when the file holds 64x64 frames.
    return sprite != nullptr && Sprite_Replace(index, file, frames, sprite->precise, sprite->transparent,
                                               sprite->smooth, sprite->preload, sprite->origin_x, sprite->origin_y);
}

// The background keeps its transparency, smoothing and preload flags.
bool BackgroundReplace(int32_t index, const char* file) {
    const CBackground* background = Background_Data(index);
    // As with sprites, the null test guards the getters, and a missing background returns false
    // with no replacement tried.
    return background != nullptr && Background_Replace(index, file, background->GetTransparent(),
                                                       background->GetSmooth(), background->GetPreload());
}

} // namespace

// Builds the whole service table locally, then publishes it through the builtins hooks in one
// step. Functions that already fit an entry are assigned directly; the wrappers above adapt
// arguments, add checks or choose between subsystems.
void Main_InstallActionServices() {
    // The braces value-initialise the table, so an entry left out below starts empty instead of
    // holding an indeterminate value.
    ActionServices s{};
    s.drawText = DrawText;
    s.drawTextTransformed = DrawTextTransformed;
    s.drawRectangle = DrawRectangle;
    s.drawRectangleColour = DrawRectangleColour;
    s.drawEllipse = DrawEllipse;
    s.drawEllipseColour = DrawEllipseColour;
    s.drawLine = GR_Draw_Line;
    s.drawArrow = GR_Draw_Arrow;
    s.drawHealthbar = DrawHealthbar;
    s.setDrawColour = GR_Draw_SetColour;
    s.setFont = Text_SetFont;
    s.setHAlign = Text_SetHAlign;
    s.drawBackground = DrawBackground;
    s.drawRoom = DrawRoom;
    s.endFrame = Graphics_EndFrame;
    s.beginFrame = Graphics_BeginFrame;

    s.soundPlay = SoundPlay;
    s.soundStop = SoundStop;
    s.soundIsPlaying = SoundIsPlaying;
    // The CD entries go straight to their functions, without the Audio_NoAudio test that the sound
    // entries above make here.
    s.cdPlay = CD_Play;
    s.cdStop = CD_Stop;
    s.cdPause = CD_Pause;
    s.cdResume = CD_Resume;
    s.cdPresent = CD_Present;
    s.cdIsPlaying = CD_IsPlaying;

    s.showMessage = ShowMessage;
    s.showQuestion = ShowQuestion;
    s.showVideo = Splash_ShowVideo;
    s.openWebPage = OpenWebPage;
    s.setFullscreen = Window_SetFullscreen;
    s.getFullscreen = Window_GetFullscreen;
    s.drawHighscore = HighScore_Draw;
    s.clearHighscore = HighScore_Clear;
    s.mouseDown = MouseDown;
    s.mouseReleased = MouseReleased;
    s.mouseButton = MouseButton;

    s.fileExists = FileExists;
    s.soundExists = Sound_Exists;
    s.soundReplace = SoundReplace;
    s.backgroundExists = Background_Exists;
    s.backgroundReplace = BackgroundReplace;
    s.spriteReplace = SpriteReplace;
    // The current hooks are copied first and only the actions member is replaced, so hooks set
    // elsewhere survive. Starting from a fresh BuiltinsHooks would wipe them.
    BuiltinsHooks builtins = Builtins_Hooks();
    // This copies the table, so each entry must be assigned before this point; a later change to s
    // would not reach the hooks.
    builtins.actions = s;
    // Until this call the edits exist only in the local copy.
    Builtins_SetHooks(builtins);
}
