#include "app/Main_Functions.h"

#include "builtins/Builtin_Families.h"
#include "builtins/Builtin_Vertex.h"
#include "ds/DS_Grid_Builtins.h"
#include "ds/DS_Map.h"
#include "gamefile/Chunk_Walker.h"
#include "platform/Platform_Functions.h"

bool Main_InitVTLFunctions(GameData& data) {
    // The platform family's cache and locks are ready before its names are registered.
    Ruvo_Functions_Init();
    BuiltinContext context;
    context.version2 = data.header.Version2Mode();
    context.formatLevel = data.format_number;
    context.headerDebug = data.header.debug;
    context.steamAppId = data.header.steam_id;
    return InitVTLFunctions(context);
}

void Main_ApplyReleaseModeToBuiltins(bool checked) {
    DS_BindGridAccessors(checked);
    Vertex_SetChecked(checked);
}

void Main_InstallBuiltins() {
    g_InitVTLFunctions = Main_InitVTLFunctions;
    DS_InstallAsyncMapService();
}
