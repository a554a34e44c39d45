#include "app/Main_Functions.h"

#include "builtins/Builtin_Vertex.h"
#include "core/Function_Table.h"
#include "ds/Buffer_Builtins.h"
#include "ds/DS_Family.h"
#include "ds/DS_Grid_Builtins.h"
#include "ds/DS_Json.h"
#include "ds/DS_Map.h"
#include "gamefile/Chunk_Walker.h"

#include <iterator>

void Main_InitVTLFunctions(GameData&) {
    // Families of subsystems the runner does not have yet keep their places empty.
    // json_encode and json_decode stand in the file family, which comes before the data structures.
    const FunctionFamily families[] = {DS_JsonFamily(), DS_BuiltinFamily(), Buffer_BuiltinFamily()};
    Function_RegisterFamilies(families, std::size(families));
    Buffer_InstallRuntimeServices();
}

void Main_ApplyReleaseModeToBuiltins(bool checked) {
    DS_BindGridAccessors(checked);
    Vertex_SetChecked(checked);
}

void Main_InstallBuiltins() {
    g_InitVTLFunctions = Main_InitVTLFunctions;
    DS_InstallAsyncMapService();
}
