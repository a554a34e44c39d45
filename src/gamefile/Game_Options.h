// Game options: the state of the options chunk ("OPTN"), read in either of its two layouts.
//
// On/off options live in one word of flags numbered as in the chunk's second layout; the
// named bits below are the ones other parts of the runner read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChunkInput;

enum GameOptionFlag : uint32_t {
    OPTION_FULL_SCREEN = 0x1,
    OPTION_NEW_AUDIO = 0x4,
    OPTION_SHOW_CURSOR = 0x10,
    OPTION_CHANGE_DISPLAY_MODE = 0x80,
    OPTION_ALT_ENTER = 0x200,
    OPTION_FREEZE_WHILE_INACTIVE = 0x8000,
    OPTION_ABORT_ON_ALL_ERRORS = 0x200000,
    OPTION_MISSING_VARIABLES_ARE_ERRORS = 0x400000,
    OPTION_VERSION5_FLAG = 0x800000,
    OPTION_SPATIAL_INDEX = 0x4000000,
    OPTION_BOX_ROUNDING = 0x8000000,
};

struct GameOptionConstant {
    std::string name;
    std::string value;
};

struct GameOptions {
    uint32_t flags = 0;
    bool show_errors = true;
    int32_t scale = 100;
    uint32_t window_colour = 0xFFFFFF;
    int32_t colour_depth = 0;
    int32_t resolution = 0;
    int32_t refresh = 0;
    int32_t sync = 0;
    int32_t priority = 0;
    uint32_t load_image = 0; // offset of a texture-page entry in the image; 0 none
    int32_t load_alpha = 255;
    int32_t version_major = 0;
    int32_t version_minor = 0;
    // "@@SleepMargin" and "@@DrawColour" are applied by their owners; they are not constants.
    bool sleep_margin_given = false;
    int32_t sleep_margin = 0;
    bool draw_colour_given = false;
    uint32_t draw_colour = 0;
    std::vector<GameOptionConstant> constants;
    // Whether a chunk of a layout the reader knows was read into these options.
    bool read = false;

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
};

// Defaults of every option, except the ones the chunk leaves unchanged when absent (new audio,
// the spatial index and the high flags), which keep their current value.
void Options_SetDefaults(GameOptions& options);

// The options chunk reader: reads the chunk into the game's options (input.game) in the layout of
// the header's bytecode version, "-inawindow" forcing full screen off. A layout version it does not
// know leaves the chunk unread and the options as they were; false when the chunk is corrupt
// (`error` says how). The load hands the options that set runner-wide state to their owners once
// the whole file is read.
bool Options_Load(const ChunkInput& input, std::string* error);
