// The option choice menus (resolution, full screen, language, hitbox, vsync): each picks one
// value of one setting. Confirming stores the entry's value in its global(s) with the select
// sound and hands back to the options menu; X hands back with nothing changed. The values take
// effect when the options menu's "Exit" writes them and restarts the game.
#pragma once

#include "Game_Code.h"

namespace game {

struct ChoiceEntry {
    const char* text;
    double value;
    double second = 0; // the value of `secondGlobal`, when the menu sets two
};

struct ChoiceMenu {
    int32_t font;
    GlobalSlot global;
    const ChoiceEntry* entries;
    int count;
    // Set after `global` when `hasSecond` (the resolution's width after its height).
    GlobalSlot secondGlobal;
    bool hasSecond;
};

void ChoiceMenu_Step(CInstance* self, CInstance* other, const ChoiceMenu& menu);
void ChoiceMenu_Draw(CInstance* self, CInstance* other, const ChoiceMenu& menu);

} // namespace game
