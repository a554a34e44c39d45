#include "app/Main_Functions.h"

#include "builtins/Builtin_Families.h"
#include "ds/DS_Grid_Builtins.h"
#include "ds/DS_Map.h"
#include "gamefile/Chunk_Walker.h"

bool Main_InitVTLFunctions(GameData& data) {
    BuiltinContext context;
    context.version2 = data.header.Version2Mode();
    context.formatLevel = data.format_number;
    context.headerDebug = data.header.debug;
    return InitVTLFunctions(context);
}

void Main_ApplyReleaseModeToBuiltins(bool checked) {
    DS_BindGridAccessors(checked);
}

void Main_InstallBuiltins() {
    g_InitVTLFunctions = Main_InitVTLFunctions;
    DS_InstallAsyncMapService();
}
