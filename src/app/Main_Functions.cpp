#include "app/Main_Functions.h"

#include "app/Main_Platform.h"
#include "app/Main_World.h"

#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Vertex.h"
#include "builtins/Builtins_Hooks.h"
#include "ds/DS_Grid_Builtins.h"
#include "ds/DS_Map.h"
#include "load/Chunk_Walker.h"
#include "load/Load_Hooks.h"
#include "platform/HighScore_Table.h"
#include "platform/Platform_Family.h"

bool Main_InitVTLFunctions(GameData& data) {
    // The platform family's cache and locks are ready before its names are registered.
    PlatformFamily_Start();
    BuiltinContext context;
    context.version2 = data.header.Version2Mode();
    context.formatLevel = data.format_number;
    context.headerDebug = data.header.debug;
    context.steamAppId = data.header.steam_id;
    return InitVTLFunctions(context);
}

bool Main_RegisterForGame(GameData& data) {
    // The header names the game: its save area, its high scores and achievements come from
    // there, and a version-2 game has the version-2 constants.
    Main_StartFiles(data.file_name);
    Main_ConstantsForGame(data.header.Version2Mode());
    return Main_InitVTLFunctions(data);
}

void Main_ApplyReleaseModeToBuiltins(bool checked) {
    DS_BindGridAccessors(checked);
    Vertex_SetChecked(checked);
}

void Main_InstallBuiltins() {
    LoadHooks load = Load_Hooks();
    load.initVTLFunctions = Main_RegisterForGame;
    Load_SetHooks(load);
    BuiltinsHooks builtins = Builtins_Hooks();
    builtins.loadHighScores = HighScore_Load;
    Builtins_SetHooks(builtins);
    DS_InstallAsyncMapService();
}
