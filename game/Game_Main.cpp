// The game's process entry: the runner with the compiled game linked in. The link record hands
// the runner the embedded game file, so "-game" and data.win are not looked at.
#include "Game_Assets.h"
#include "app/Main_Startup.h"
#include "load/Game_Load.h"
#include "load/Load_Hooks.h"

int main(int argc, char** argv) {
    LoadHooks load = Load_Hooks();
    load.gameCodeFillLink = GameCode_FillLink;
    Load_SetHooks(load);
    return Main_Entry(argc, argv);
}
