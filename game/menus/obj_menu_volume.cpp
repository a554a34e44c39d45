// obj_menu_volume: the sound-effect and music volumes (0 to 1). Holding left or right on an
// entry moves its volume by 0.01 a step, kept within 0 and 1; while the cursor rests on "Sound
// Effect" a test sound plays every 120 steps at the current volume. "Back" returns to the
// options menu.
#include "Game_Code.h"
#include "input/Input_Builtins.h"
#include "menus/Menu_Keys.h"
#include "menus/Menu_Options.h"

#include <algorithm>

using namespace game;

namespace {

constexpr int kMenuVolumeEntries = 3;
const char* const kMenuVolumeTexts[kMenuVolumeEntries] = {"Sound Effect", "Music", "Back"};
constexpr double kVolumeStep = 0.01;
constexpr double kTestSoundPeriod = 120;
constexpr double kBackEntry = 2;

// One step of a held arrow on the volume of the entry: the bound is tested before the change
// and the result kept within 0 and 1, so a value off the 0.01 grid stops at the bound too.
void Adjust(CInstance* self, GlobalSlot volume, int entry, double direction) {
    if (!Equals(Self(self, kSelf_menuPos), entry)) return;
    const double value = GlobalNumber(volume);
    if (direction < 0 ? !Above(value, 0) : !Below(value, 1)) return;
    SetGlobal(volume, std::clamp(value + direction * kVolumeStep, 0.0, 1.0));
}

// The percentage: "  0" for nothing, else the whole percentage right-aligned in three places.
Local Percentage(CInstance* self, CInstance* other, GlobalSlot volume) {
    if (Equals(Global(volume), 0)) return Local("  0");
    return Builtin(self, other, CallSlot::string_format, GlobalNumber(volume) * 100, 3, 0);
}

} // namespace

void vtl_Object_obj_menu_volume_Create_0(CInstance* self, CInstance* /*other*/) {
    FunctionFrame frame("vtl_Object_obj_menu_volume_Create_0", 1);
    OptionList_Create(self);
}

void vtl_Object_obj_menu_volume_Step_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_volume_Step_0", 1);
    OptionList_Tick(self);
    frame.SetLine(2);
    // The test sound goes by where the cursor rested when the step began.
    const bool onSoundEffect = Equals(Self(self, kSelf_menuPos), 0);
    MenuMove(self, other, kSelf_menuPos, kMenuVolumeEntries);
    if (onSoundEffect && Equals(std::fmod(SelfNumber(self, kSelf_timer), kTestSoundPeriod), 0)) {
        Script(vtl_Script_sfx_play, self, other, kSound_sfx_pichun);
    }
    frame.SetLine(4);
    if (KeyReleased(self, other, kKeyConfirm) && Equals(Self(self, kSelf_menuPos), kBackEntry)) {
        PlaySelect(self, other);
        OptionList_BackToOptions(self, other);
    }
    frame.SetLine(5);
    if (Direct_keyboard_check(static_cast<int32_t>(kKeyLeft)) != 0) {
        Adjust(self, kGlobal_vol_sfx, 0, -1);
        Adjust(self, kGlobal_vol_mus, 1, -1);
    }
    if (Direct_keyboard_check(static_cast<int32_t>(kKeyRight)) != 0) {
        Adjust(self, kGlobal_vol_sfx, 0, 1);
        Adjust(self, kGlobal_vol_mus, 1, 1);
    }
}

void vtl_Object_obj_menu_volume_Draw_0(CInstance* self, CInstance* other) {
    FunctionFrame frame("vtl_Object_obj_menu_volume_Draw_0", 1);
    OptionList_Draw(self, other, kFont_ft_hud2, kMenuVolumeTexts, kMenuVolumeEntries);
    const double x = self->x, y = self->y;
    const GlobalSlot volumes[] = {kGlobal_vol_sfx, kGlobal_vol_mus};
    for (int entry = 0; entry < 2; ++entry) {
        const Local width = Builtin(self, other, CallSlot::string_width, kMenuVolumeTexts[entry]);
        Builtin(self, other, CallSlot::draw_text, Local(x) + width + Local(16.0), y + 20 * entry,
                Percentage(self, other, volumes[entry]));
    }
}
