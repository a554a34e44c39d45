/*
 * Runs a choice menu from its ChoiceMenu table: the step moves the cursor and stores the chosen
 * entry, and the drawing lists the texts in the same order, so cursor, entry and text share one
 * index.
 */
#include "menus/Menu_Choice.h"

#include "menus/Menu_Keys.h"
#include "menus/Menu_Options.h"

#include <vector>

namespace game {

void ChoiceMenu_Step(CInstance* self, CInstance* other, const ChoiceMenu& menu) {
    OptionList_Tick(self);
    MenuMove(self, other, kSelf_menuPos, menu.count);
    if (KeyReleased(self, other, kKeyConfirm)) {
        const RValue& pos = Self(self, kSelf_menuPos);
        // A cursor outside 0 to count - 1 matches nothing: no global changes, yet the sound and
        // the hand-back still follow.
        for (int entry = 0; entry < menu.count; ++entry) {
            if (!Equals(pos, entry)) continue;
            SetGlobal(menu.global, menu.entries[entry].value);
            if (menu.hasSecond) SetGlobal(menu.secondGlobal, menu.entries[entry].second);
        }
        PlaySelect(self, other);
        OptionList_BackToOptions(self, other);
        return; // Z and X released together hand back once
    }
    if (KeyReleased(self, other, kKeyBack)) OptionList_BackToOptions(self, other);
}

void ChoiceMenu_Draw(CInstance* self, CInstance* other, const ChoiceMenu& menu) {
    std::vector<const char*> texts;
    for (int entry = 0; entry < menu.count; ++entry) texts.push_back(menu.entries[entry].text);
    OptionList_Draw(self, other, menu.font, texts.data(), menu.count);
}

} // namespace game
