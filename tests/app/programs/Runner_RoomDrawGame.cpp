// The runner with the compiled functions of the drawing pass's test room (tests/resources/
// Room_Draw_TestGame.h), for the end-to-end test under an X server:
// - Draw GUI draws the yellow bar with its white frame at the top left of GUI space;
// - Draw GUI End, at the frame given by ROOM_DRAW_FRAMES (10 when unset), saves the window
//   through screen_save as "room_draw_shot.png", prints "room draw saved" and ends the game;
// - Draw and Pre-draw do nothing.
#include "app/Main_Startup.h"
#include "core/Code_Entry.h"
#include "core/Function_Table.h"
#include "core/vm/VM_Call.h"
#include "gfx/GR_Primitive.h"
#include "world/Event_Dispatch.h"
#include "world/Run_Main.h"

#include <cstdio>
#include <cstdlib>

namespace {

int g_framesWanted = 10;
int g_frames = 0;

void GuiDraw(CInstance*, CInstance*) {
    GR_Draw_SetColour(0x00FFFF);
    GR_Draw_Rectangle(8, 8, 120, 24, 0);
    GR_Draw_SetColour(0xFFFFFF);
    GR_Draw_Rectangle(6, 6, 122, 26, 1);
}

void GuiEnd(CInstance* self, CInstance* other) {
    if (++g_frames != g_framesWanted) return;
    int32_t id = -1;
    if (Function_Find("screen_save", &id)) {
        RValue name = make_string("room_draw_shot.png");
        RValue* arguments[] = {&name};
        RValue result = make_undefined();
        VM_CallBuiltin(self, other, result, 1, id, arguments);
        RValue_Free(result);
        RValue_Free(name);
        std::printf("room draw saved\n");
    }
    std::fflush(stdout);
    Event_SetNewRoom(RUN_CODE_END_GAME);
}

void Nothing(CInstance*, CInstance*) {}

// In the order of the game's code entries.
const CompiledCodeEntry kCompiledTable[] = {
    {"vtl_Object_obj_gui_Draw_64", GuiDraw, nullptr},
    {"vtl_Object_obj_gui_Draw_0", Nothing, nullptr},
    {"vtl_Object_obj_gui_Draw_76", Nothing, nullptr},
    {"vtl_Object_obj_gui_Draw_75", GuiEnd, nullptr},
};

} // namespace

int main(int argc, char** argv) {
    if (const char* wanted = std::getenv("ROOM_DRAW_FRAMES")) {
        const int frames = std::atoi(wanted);
        if (frames > 0 && frames <= 10000) g_framesWanted = frames;
    }
    Code_SetCompiledTable(kCompiledTable, static_cast<int32_t>(sizeof kCompiledTable / sizeof kCompiledTable[0]));
    return Main_Entry(argc, argv);
}
