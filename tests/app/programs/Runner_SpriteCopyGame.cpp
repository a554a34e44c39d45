// The runner with the compiled functions of the sprite copy test game, for the end-to-end test
// under an X server (the layout is Runner_SpriteCopyLayout.h):
// - Create adds the strip twice, copies it, spr_page and spr_half with sprite_duplicate and
//   sprite_assign, merges the strip into the copies of spr_page, deletes a copy of each of the
//   strip and spr_half and then the strip's second load and spr_page; it prints
//   "sprite copies" with the ids and "sprite frames" with the frame counts of what it draws;
// - Draw draws every cell's frame with draw_sprite;
// - Draw GUI End, at the third frame, saves the window through screen_save as "copies.png",
//   prints "copies saved" and ends the game.
#include "Runner_GameCalls.h"
#include "Runner_SpriteCopyLayout.h"

#include "app/Main_Startup.h"
#include "core/Code_Entry.h"
#include "world/Event_Dispatch.h"
#include "world/Run_Main.h"

#include <cstdio>

namespace {

using namespace sprite_copy_game;
using runner_game_calls::CallBuiltin;

int g_frames = 0;
double g_sprites[kDrawnCount];

double Call(CInstance* self, const char* name, std::initializer_list<RValue> args) {
    return CallBuiltin(self, self, name, args);
}

double AddStrip(CInstance* self, int32_t frames) {
    return Call(self, "sprite_add",
                {make_string(kStripFile), make_real(frames), make_real(0), make_real(0), make_real(0), make_real(0)});
}

void CopyCreate(CInstance* self, CInstance*) {
    g_sprites[kStrip] = AddStrip(self, 2);
    Call(self, "sprite_delete", {make_real(Call(self, "sprite_duplicate", {make_real(g_sprites[kStrip])}))});

    const double strip = AddStrip(self, 2);
    g_sprites[kStripCopy] = Call(self, "sprite_duplicate", {make_real(strip)});
    // An assigned sprite loses what it was (here the whole strip as one frame).
    g_sprites[kStripAssigned] = AddStrip(self, 1);
    Call(self, "sprite_assign", {make_real(g_sprites[kStripAssigned]), make_real(strip)});

    g_sprites[kPageCopy] = Call(self, "sprite_duplicate", {make_real(kPageSprite)});
    g_sprites[kPageAssigned] = AddStrip(self, 1);
    Call(self, "sprite_assign", {make_real(g_sprites[kPageAssigned]), make_real(kPageSprite)});
    Call(self, "sprite_merge", {make_real(g_sprites[kPageCopy]), make_real(strip)});
    Call(self, "sprite_merge", {make_real(g_sprites[kPageAssigned]), make_real(strip)});

    g_sprites[kHalf] = kHalfSprite;
    g_sprites[kHalfCopy] = Call(self, "sprite_duplicate", {make_real(kHalfSprite)});
    Call(self, "sprite_delete", {make_real(Call(self, "sprite_duplicate", {make_real(kHalfSprite)}))});

    Call(self, "sprite_delete", {make_real(strip)});
    Call(self, "sprite_delete", {make_real(kPageSprite)});

    std::printf("sprite copies");
    for (double sprite : g_sprites) std::printf(" %d", int(sprite));
    std::printf("\nsprite frames");
    for (double sprite : g_sprites) std::printf(" %d", int(Call(self, "sprite_get_number", {make_real(sprite)})));
    std::printf("\n");
}

void CopyDraw(CInstance* self, CInstance*) {
    for (const Cell& cell : kCells)
        Call(self, "draw_sprite",
             {make_real(g_sprites[cell.sprite]), make_real(cell.frame), make_real(cell.x), make_real(cell.y)});
}

void CopyGuiEnd(CInstance* self, CInstance*) {
    if (++g_frames != 3) return;
    Call(self, "screen_save", {make_string("copies.png")});
    std::printf("copies saved\n");
    std::fflush(stdout);
    Event_SetNewRoom(RUN_CODE_END_GAME);
}

// In the order of the game's code entries.
const CompiledCodeEntry kCompiledTable[] = {
    {"vtl_Object_obj_copy_Create_0", CopyCreate, nullptr},
    {"vtl_Object_obj_copy_Draw_0", CopyDraw, nullptr},
    {"vtl_Object_obj_copy_Draw_75", CopyGuiEnd, nullptr},
};

} // namespace

int main(int argc, char** argv) {
    Code_SetCompiledTable(kCompiledTable, static_cast<int32_t>(sizeof kCompiledTable / sizeof kCompiledTable[0]));
    return Main_Entry(argc, argv);
}
