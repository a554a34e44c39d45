#include "menus/Menu_Keys.h"

namespace game {

bool KeyReleased(CInstance* self, CInstance* other, double key) {
    return IsTrue(Builtin(self, other, CallSlot::keyboard_check_released, key));
}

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

void MenuMove(CInstance* self, CInstance* other, InstanceSlot slot, double count, double upKey, double downKey) {
    const double last = count - 1;
    struct Test {
        bool up;             // the key tested: up (else down)
        int edge;            // -1: only at the first entry, 1: only at the last, 0: any inner position
        double wrapTo;       // the value set at an edge
    };
    // Each test reads the key afresh; the released state lasts the whole step.
    const Test tests[] = {{true, -1, count}, {false, 1, -1.0}, {true, 0, -1.0}, {false, 0, 1.0}};
    for (const Test& test : tests) {
        const Local pos = Value(Self(self, slot));
        bool applies = false;
        if (test.edge == -1) applies = Equals(pos, 0);
        if (test.edge == 1) applies = Equals(pos, last);
        if (test.edge == 0) applies = test.up ? Above(pos, 0) : Below(pos, last);
        if (!applies || !KeyReleased(self, other, test.up ? upKey : downKey)) continue;
        if (test.edge != 0) {
            SetSelf(self, slot, test.wrapTo);
        } else {
            SetSelf(self, slot, pos + Local(test.up ? -1.0 : 1.0));
        }
        PlayScroll(self, other);
    }
}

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
    if (id.real() < 0) return;  // none made: a with-block on -1 would reach the caller itself
    const double opener = self->id;
    for (WithBlock with(self, other, static_cast<int32_t>(id.real())); with.Running(); with.Next()) {
        SetSelf(self, kSelf_menuId, opener);
    }
}

}  // namespace game
