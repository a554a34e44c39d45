/*
 * Gives the menus their shared key tests, sounds, cursor movement and ways to create or remove
 * instances. The key tests react to a release, not to a key being held, so one press gives one
 * action.
 */
#include "menus/Menu_Keys.h"

namespace game {

bool KeyReleased(CInstance* self, CInstance* other, double key) {
    return IsTrue(Builtin(self, other, CallSlot::keyboard_check_released, key));
}

// The key code is looked up in the control table at each call, so a changed binding counts at
// once.
bool ControlReleased(CInstance* self, CInstance* other, int32_t control) {
    return IsTrue(Builtin(self, other, CallSlot::keyboard_check_released, GlobalAt(kGlobal_control, control)));
}

void PlayScroll(CInstance* self, CInstance* other) {
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_menu_scroll);
}

void PlaySelect(CInstance* self, CInstance* other) {
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_select);
}

void PlayRefused(CInstance* self, CInstance* other) {
    Script(vtl_Script_sfx_play, self, other, kSound_sfx_plink);
}

// Wraps by stepping outside the range and letting a later test bring the cursor back. With count
// 5, up at 0 stores 5, and the Up test then makes it 4; down at 4 stores -1, and the Down test
// makes it 0. Both wraps call the scroll sound twice.
void MenuMove(CInstance* self, CInstance* other, InstanceSlot slot, double count, double upKey, double downKey) {
    const double last = count - 1;
    enum class Test { UpAtFirst, DownAtLast, Up, Down };
    // The edge tests must come first and the position must be read anew on each pass, or a wrap
    // would stop outside the range.
    for (Test test : {Test::UpAtFirst, Test::DownAtLast, Test::Up, Test::Down}) {
        const Local pos = Value(Self(self, slot));
        const bool up = test == Test::UpAtFirst || test == Test::Up;
        const bool applies = test == Test::UpAtFirst    ? Equals(pos, 0)
                             : test == Test::DownAtLast ? Equals(pos, last)
                             : test == Test::Up         ? Above(pos, 0)
                                                        : Below(pos, last);
        if (!applies || !KeyReleased(self, other, up ? upKey : downKey)) continue;
        if (test == Test::UpAtFirst) SetSelf(self, slot, count);
        if (test == Test::DownAtLast) SetSelf(self, slot, -1);
        if (test == Test::Up || test == Test::Down) SetSelf(self, slot, pos + Local(up ? -1.0 : 1.0));
        PlayScroll(self, other);
    }
}

// obj_transition_nextStage is not tested for here.
bool TransitionRunning(CInstance* self, CInstance* other) {
    return IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_obj_transition_next)) ||
           IsTrue(Builtin(self, other, CallSlot::instance_exists, kObject_obj_transition_menu));
}

Local CreateAt(CInstance* self, CInstance* other, double x, double y, int32_t object) {
    return Builtin(self, other, CallSlot::instance_create, x, y, object);
}

void DestroyMenuMusic(CInstance* self, CInstance* other) {
    for (WithBlock with(self, other, kObject_music_parent); with.Running(); with.Next()) {
        Builtin(self, other, CallSlot::instance_destroy);
    }
}

void OpenPopup(CInstance* self, CInstance* other, int32_t popup) {
    const Local id = CreateAt(self, other, 320, 240, popup);
    if (id.real() < 0) return; // none made: a with-block on -1 would reach the caller itself
    // Read before the block, where `self` becomes the popup. GameMaker runs the popup's Create
    // event inside instance_create, so menuId is not yet set there.
    const double opener = self->id;
    for (WithBlock with(self, other, static_cast<int32_t>(id.real())); with.Running(); with.Next()) {
        SetSelf(self, kSelf_menuId, opener);
    }
}

} // namespace game
