// What a game is made of, as the game builder reads it: one description per game, written as C++
// tables (game/assets/ for the game, bench/scene/ for the benchmark game). Each resource names the
// index it must have, so a table that drifts out of order fails the build instead of silently
// renumbering what the compiled code assumes. Art and sound are not stored: each sprite,
// background and sound names the function that draws or synthesises it at build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamebuild {

class Canvas;

// Draws frame `frame` of a sprite (or a background, frame 0) into a cleared canvas of its size.
using PaintFunction = void (*)(Canvas& canvas, int frame);

// How a sprite's bounding box is found: from its opaque pixels, the whole frame, or given.
enum class BoxMode : int32_t { Automatic = 0, Full = 1, Manual = 2 };

struct SpriteAsset {
    int index = 0;
    std::string name{};
    int width = 1, height = 1;
    int origin_x = 0, origin_y = 0;
    int frames = 1;
    BoxMode box = BoxMode::Automatic;
    int box_left = 0, box_top = 0, box_right = 0, box_bottom = 0; // Manual only
    bool precise = false;          // per-pixel masks (one per frame) instead of the bounding box
    PaintFunction paint = nullptr; // null: nothing drawn (a transparent frame)
    // Draws the collision mask when it is not the frame's own opaque pixels (null: the frame).
    PaintFunction mask = nullptr;
};

struct BackgroundAsset {
    int index = 0;
    std::string name{};
    int width = 1, height = 1;
    PaintFunction paint = nullptr;
    bool own_page = false; // alone on a texture page, so that repeating it repeats only itself
};

// A font rasterised from a font file; `extra` adds characters beyond first..last, drawn from
// `fallback_file` when the main face has no glyph for them.
struct FontAsset {
    int index = 0;
    std::string name{};
    std::string face_name{}; // the family name stored in the record
    std::string file{};      // font file to rasterise
    int size = 12;           // points, at 96 dots per inch
    bool bold = false, italic = false;
    int first = 32, last = 127;
    std::vector<char32_t> extra{};
    std::string fallback_file{};
};

// Where the game draws a text and what it must keep clear of, checked against the fonts at build
// time (Build_TextFit.h). Pixels are room pixels; a rectangle excludes its right and bottom edges.
struct TextRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Texts drawn at one point whose ink must stay inside a rectangle: every text that can be drawn
// there (UTF-8; '#' breaks a line, as the runner's text drawing does).
struct TextBoxFit {
    std::string what{}; // the place, named in a failure
    std::string font{};
    std::vector<std::string> texts{};
    int x = 0, y = 0;
    int halign = 0, valign = 0; // 0 left or top, 1 centre or middle, 2 right or bottom
    int outline = 0;            // pixels of outline drawn around every glyph (draw_text_outline: 1)
    TextRect box{};
};

// Lines drawn one below the other at a fixed gap (a menu's entries, a title and its subtitle),
// line i at (x + its dx, y + i * gap): no two of them may touch, so a clear pixel stays between
// any two lines' ink, and all of them stay inside `box` (unless it is empty). A tight column's
// lines stand closer than their font's lines: there a descender may meet the ascenders of the
// line below, but no line's ink may reach across the baseline of the line above or below it.
struct TextLine {
    std::string font{};
    std::string text{};
    int halign = 0, valign = 0;
    int outline = 0;
    int dx = 0;
};
struct TextColumnFit {
    std::string what{};
    int x = 0, y = 0;
    int gap = 0;
    std::vector<TextLine> lines{};
    TextRect box{};
    bool tight = false;
};

// Sound data made at build time: mono 16-bit samples at `rate` per second.
struct Samples {
    int rate = 44100;
    int channels = 1;
    std::vector<int16_t> data{}; // interleaved when stereo
};
using SynthFunction = Samples (*)();

enum class SoundKind : int32_t { Music = 100, Effect = 101 };

// Effects are WAV images in their group's AUDO list (group 0: the game file, group n:
// "audiogroup<n>.dat"); music is an Ogg Vorbis file "<name>.ogg" beside the executable.
struct SoundAsset {
    int index = 0;
    std::string name{};
    SoundKind kind = SoundKind::Effect;
    int group = 0;
    float volume = 1.0f;
    SynthFunction synth = nullptr;
};

// An event of an object, named in compiled code as vtl_Object_<object>_<Type>_<sub>.
enum EventType : int {
    kEventCreate = 0,
    kEventDestroy = 1,
    kEventAlarm = 2,
    kEventStep = 3,
    kEventCollision = 4,
    kEventKeyboard = 5,
    kEventMouse = 6,
    kEventOther = 7,
    kEventDraw = 8,
    kEventKeyPress = 9,
    kEventKeyRelease = 10,
    kEventCleanUp = 12,
};
struct EventAsset {
    int type = 0;
    int sub = 0;
};

struct ObjectAsset {
    int index = 0;
    std::string name{};
    std::string parent{}; // empty: none
    std::string sprite{}; // empty: none
    int depth = 0;
    bool visible = true;
    bool solid = false, persistent = false;
    std::vector<EventAsset> events{};
};

struct InstanceAsset {
    std::string object{};
    int x = 0, y = 0;
    float scale_x = 1.0f, scale_y = 1.0f;
};

struct ViewAsset {
    bool visible = false;
    int x = 0, y = 0, width = 640, height = 480;
    int port_x = 0, port_y = 0, port_width = 640, port_height = 480;
    int border_x = 0, border_y = 0, speed_x = 0, speed_y = 0;
    std::string follow{}; // object name, empty: none
};

struct RoomAsset {
    int index = 0;
    std::string name{};
    std::string caption{};
    int width = 640, height = 480, speed = 60;
    bool persistent = false;
    uint32_t colour = 0; // blue-green-red
    bool show_colour = true;
    bool views_enabled = false;
    std::vector<ViewAsset> views{};         // up to 8; missing views are invisible
    std::vector<InstanceAsset> instances{}; // in creation order
};

struct GameSettings {
    std::string game_name{};
    std::string display_name{};
    int width = 640, height = 480;
    int major = 1;
    int bytecode_version = 16;
    uint32_t info_flags = 0;
    uint32_t option_flags = 0;
    uint32_t window_colour = 0;
    int first_instance_id = 100001;
    int texture_page_size = 2048; // side of the square texture pages
};

struct GameDescription {
    GameSettings settings{};
    std::vector<SpriteAsset> sprites{};
    std::vector<BackgroundAsset> backgrounds{};
    std::vector<FontAsset> fonts{};
    std::vector<std::string> audio_groups{}; // entry 0 the default group
    std::vector<SoundAsset> sounds{};
    std::vector<std::string> scripts{}; // code entries 0.. in this order
    std::vector<ObjectAsset> objects{};
    std::vector<RoomAsset> rooms{};       // the room order is the table order
    std::vector<std::string> globals{};   // global variable slots 0..
    std::vector<std::string> instances{}; // instance variable slots, after the globals
    std::vector<std::string> calls{};     // built-ins compiled code calls through the call table
    std::vector<TextBoxFit> text_boxes{};
    std::vector<TextColumnFit> text_columns{};
};

} // namespace gamebuild
