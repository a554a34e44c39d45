// One table gives the order of both the reads and the writes: Game Start reads the rows marked
// read, in order, and writes the rows marked written, in order, into a new file. Numbers go
// through ini_read_real and ini_write_real ("%f"), the player's name through the text forms.
#include "control/Game_Settings.h"

#include "platform/File_Builtins.h"

#include <cmath>

namespace game {

namespace {

struct SettingKey {
    const char* section;
    const char* key;
    double fallback;
    GlobalSlot global;
    int element = -1; // element of `control`; -1: the global itself
    bool read = true;
    bool written = true;
    bool text = false;
};

const SettingKey kSettings[] = {
    {"reso", "height", 480, kGlobal_resoH},
    {"reso", "width", 640, kGlobal_resoW},
    {"volume", "sfx", 0.8, kGlobal_vol_sfx},
    {"volume", "mus", 1, kGlobal_vol_mus},
    {"lang", "lang", 0, kGlobal_lang},
    {"hitbox", "vis", 1, kGlobal_hitboxShow},
    {"fs", "value", 0, kGlobal_fs},
    {"control", "left", 37, kGlobal_control, 0},
    {"control", "right", 39, kGlobal_control, 1},
    {"control", "up", 38, kGlobal_control, 2},
    {"control", "down", 40, kGlobal_control, 3},
    {"control", "shot", 90, kGlobal_control, 4},
    {"control", "bomb", 88, kGlobal_control, 5},
    {"control", "focus", 16, kGlobal_control, 6},
    {"control", "skip", 17, kGlobal_control, 7},
    {"control", "pause", 27, kGlobal_control, 8},
    {"control", "keyOrGamepad", 0, kGlobal_controller},
    // The high score key Game Start keeps; the game room reads another one ("score"/"high").
    {"highscore", "value", 0, kGlobal_highScore},
    {"debug", "debug", 0, kGlobal_debugM, -1, true, false},
    {"vsync", "vsync", 0, kGlobal_vsync},
    {"music", "music", 0, kGlobal_musicOption},
    {"replay", "name", 0, kGlobal_repName, -1, true, true, true},
    {"replay", "speedfps", 240, kGlobal_repSpeedUp},
    {"replay", "byte", 0, kGlobal_repNameByte, -1, false, true},
};

constexpr const char kConfigFile[] = "config.ini";
constexpr const char kDefaultName[] = "No Name";

// What a hand-edited file may hold that the game cannot use. A control's key must be a key of
// the keyboard: codes 8 (Backspace) to 254; 0 is "no key", which every step without a key press
// matches (a pause key of 0 pauses the game again at once), and 1 to 7 are "any key" and mouse
// buttons. A window side must be a whole number from half the default size up to the largest
// window there is.
constexpr double kLowestKey = 8, kHighestKey = 254;
constexpr double kNarrowestWindow = 320, kLowestWindow = 240, kLargestWindowSide = 16384;

bool WholeWithin(double value, double lowest, double highest) {
    return std::isfinite(value) && value == std::floor(value) && value >= lowest && value <= highest;
}

bool IsKey(const SettingKey& setting) {
    return setting.global == kGlobal_control;
}

void Store(const SettingKey& setting, const Local& value) {
    if (setting.element >= 0) {
        SetGlobalAt(setting.global, setting.element, value);
    } else {
        SetGlobal(setting.global, value);
    }
}

Local Stored(const SettingKey& setting) {
    return setting.element >= 0 ? GlobalAt(setting.global, setting.element) : Value(Global(setting.global));
}

} // namespace

void GameSettings_Load(CInstance* self, CInstance* other) {
    Direct_ini_open(kConfigFile);
    for (const SettingKey& setting : kSettings) {
        if (!setting.read) continue;
        if (setting.text) {
            Store(setting, Builtin(self, other, CallSlot::ini_read_string, setting.section, setting.key, kDefaultName));
        } else {
            Store(setting, Local(Direct_ini_read_real(setting.section, setting.key, setting.fallback)));
        }
    }
    // An unusable key falls back to its default, and an unusable window side takes the default
    // size; either is written back, so the file holds what the game uses.
    const SettingKey* width = nullptr;
    const SettingKey* height = nullptr;
    for (const SettingKey& setting : kSettings) {
        if (setting.global == kGlobal_resoW) width = &setting;
        if (setting.global == kGlobal_resoH) height = &setting;
        if (!IsKey(setting) || WholeWithin(Number(Stored(setting)), kLowestKey, kHighestKey)) continue;
        Store(setting, Local(setting.fallback));
        Direct_ini_write_real(setting.section, setting.key, setting.fallback);
    }
    if (!WholeWithin(Number(Stored(*width)), kNarrowestWindow, kLargestWindowSide) ||
        !WholeWithin(Number(Stored(*height)), kLowestWindow, kLargestWindowSide)) {
        for (const SettingKey* side : {height, width}) {
            Store(*side, Local(side->fallback));
            Direct_ini_write_real(side->section, side->key, side->fallback);
        }
    }
    SetGlobal(kGlobal_repNameByte, Builtin(self, other, CallSlot::string_byte_length, Global(kGlobal_repName)));
    if (!IsTrue(Builtin(self, other, CallSlot::file_exists, kConfigFile))) {
        for (const SettingKey& setting : kSettings) {
            if (!setting.written) continue;
            if (setting.text) {
                Builtin(self, other, CallSlot::ini_write_string, setting.section, setting.key, Stored(setting));
            } else {
                Direct_ini_write_real(setting.section, setting.key, Number(Stored(setting)));
            }
        }
    }
    Builtin(self, other, CallSlot::ini_close);
}

} // namespace game
