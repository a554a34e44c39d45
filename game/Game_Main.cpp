// The game's process entry: the runner with the compiled game linked in. The link record hands
// the runner the embedded game file, so "-game" and data.win are not looked at.
#include "Game_Assets.h"
#include "app/Main_Startup.h"
#include "load/Game_Load.h"

int main(int argc, char** argv) {
    g_GameCodeFillLink = GameCode_FillLink;
    return Main_Entry(argc, argv);
}
