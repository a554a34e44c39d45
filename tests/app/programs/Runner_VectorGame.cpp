// The runner with the compiled functions of the vector sprite test game, for the end-to-end test
// under an X server. obj_art's instance draws itself (no Draw event):
// - Create adds "art.ZOS" with sprite_add (origin 0, 0), takes it as its sprite and stops its
//   animation; it prints "vector sprite <id>" (-1 when the file was not added);
// - Draw GUI End, at the third frame, saves the window through screen_save as
//   "vector_shot.png", prints "vector shot saved" and ends the game.
#include "Runner_GameCalls.h"

#include "app/Main_Startup.h"
#include "core/Code_Entry.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"
#include "world/Run_Main.h"

#include <cstdio>

namespace {

using runner_game_calls::CallBuiltin;

int g_frames = 0;

void ArtCreate(CInstance* self, CInstance* other) {
    const double sprite =
        CallBuiltin(self, other, "sprite_add",
                    {make_string("art.ZOS"), make_real(1), make_real(0), make_real(0), make_real(0), make_real(0)});
    std::printf("vector sprite %d\n", int(sprite));
    if (sprite >= 0) {
        self->SetSprite(int32_t(sprite));
        self->image_speed = 0.0f;
    }
}

void ArtGuiEnd(CInstance* self, CInstance* other) {
    if (++g_frames != 3) return;
    CallBuiltin(self, other, "screen_save", {make_string("vector_shot.png")});
    std::printf("vector shot saved\n");
    std::fflush(stdout);
    Event_SetNewRoom(RUN_CODE_END_GAME);
}

// In the order of the game's code entries.
const CompiledCodeEntry kCompiledTable[] = {
    {"vtl_Object_obj_art_Create_0", ArtCreate, nullptr},
    {"vtl_Object_obj_art_Draw_75", ArtGuiEnd, nullptr},
};

} // namespace

int main(int argc, char** argv) {
    Code_SetCompiledTable(kCompiledTable, static_cast<int32_t>(sizeof kCompiledTable / sizeof kCompiledTable[0]));
    return Main_Entry(argc, argv);
}
