/*
 * Gives option screens their shared list behaviour and saves the current settings to disk. The
 * list functions meet only in `menuPos` and `timer` on the instance: the first picks the orb's
 * row, the second its angle. Saving is separate from the list and walks a table that pairs ini
 * names with globals, so another numeric setting needs only another row.
 */
#include "menus/Menu_Options.h"

#include "Game_Colours.h"
#include "menus/Menu_Keys.h"
#include "platform/File_Builtins.h"

#include <cmath>

namespace game {

namespace {

struct WrittenSetting {
    const char* section;
    const char* key;
    GlobalSlot global;
    int element; // element of `control`; -1: the global itself
};

// In the order they are written; the replay name is the only text.
const WrittenSetting kWritten[] = {
    {"reso", "height", kGlobal_resoH, -1},
    {"reso", "width", kGlobal_resoW, -1},
    {"fs", "value", kGlobal_fs, -1},
    {"volume", "sfx", kGlobal_vol_sfx, -1},
    {"volume", "mus", kGlobal_vol_mus, -1},
    {"lang", "lang", kGlobal_lang, -1},
    {"hitbox", "vis", kGlobal_hitboxShow, -1},
    {"control", "left", kGlobal_control, 0},
    {"control", "right", kGlobal_control, 1},
    {"control", "up", kGlobal_control, 2},
    {"control", "down", kGlobal_control, 3},
    {"control", "shot", kGlobal_control, 4},
    {"control", "bomb", kGlobal_control, 5},
    {"control", "focus", kGlobal_control, 6},
    {"control", "skip", kGlobal_control, 7},
    {"control", "pause", kGlobal_control, 8},
    {"control", "keyOrGamepad", kGlobal_controller, -1},
    {"vsync", "vsync", kGlobal_vsync, -1},
};

} // namespace

void OptionList_Create(CInstance* self) {
    SetSelf(self, kSelf_menuPos, 0);
    SetSelf(self, kSelf_timer, 0);
}

void OptionList_Tick(CInstance* self) {
    SetSelf(self, kSelf_timer, SelfNumber(self, kSelf_timer) + 1);
}

void OptionList_Draw(CInstance* self, CInstance* other, int32_t font, const char* const* texts, int count) {
    Builtin(self, other, CallSlot::draw_set_font, font);
    Builtin(self, other, CallSlot::draw_set_colour, kColourWhite);
    Builtin(self, other, CallSlot::draw_set_halign, 0);
    const double x = self->x, y = self->y;
    // The timer itself keeps growing; fmod holds the angle within one turn, so timer 32 gives 2 *
    // 12 = 24 degrees.
    const double angle = std::fmod(SelfNumber(self, kSelf_timer), 30.0) * 12;
    Builtin(self, other, CallSlot::draw_sprite_ext, kSprite_spr_velka_orb, 0, x - 3,
            Local(y + 12) + Local(20.0) * Value(Self(self, kSelf_menuPos)), 1, 1, angle, kColourWhite, 1);
    for (int entry = 0; entry < count; ++entry) {
        Builtin(self, other, CallSlot::draw_text, x + 8, y + 20 * entry, texts[entry]);
    }
}

void OptionList_BackToOptions(CInstance* self, CInstance* other, double dy) {
    // The new menu takes its place from the caller, so it is created before the caller is
    // destroyed.
    CreateAt(self, other, self->x, self->y + dy, kObject_obj_menu_options);
    Builtin(self, other, CallSlot::instance_destroy);
}

void OptionSettings_Write(CInstance* self, CInstance* other) {
    // The table's writes and the name's write both go to the file opened here, so they must stay
    // between this call and ini_close.
    Direct_ini_open("config.ini");
    for (const WrittenSetting& setting : kWritten) {
        // The "shot" row, with element 4, reads entry 4 of `control`; a row with -1 reads its
        // global whole. Number then makes a real of it, which is why the text name is written
        // apart.
        const Local value =
            setting.element >= 0 ? GlobalAt(setting.global, setting.element) : Value(Global(setting.global));
        Direct_ini_write_real(setting.section, setting.key, Number(value));
    }
    Builtin(self, other, CallSlot::ini_write_string, "replay", "name", Global(kGlobal_repName));
    Builtin(self, other, CallSlot::ini_close);
}

} // namespace game
