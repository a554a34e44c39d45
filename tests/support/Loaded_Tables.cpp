/*
 * Empties the process-wide tables that a load fills, one after another, by calling the clearing
 * function of the subsystem that owns each.
 */
#include "support/Loaded_Tables.h"

#include "audio/Audio_Group.h"
#include "audio/Sound_Legacy.h"
#include "builtins/Extension_Package.h"
#include "core/Code_Entry.h"
#include "core/Compiled_Code.h"
#include "core/Constant_Table.h"
#include "core/Script_Table.h"
#include "core/Variable_Names.h"
#include "gfx/GR_Shader.h"
#include "gfx/GR_TPage.h"
#include "resources/Background_Main.h"
#include "resources/Font_Main.h"
#include "resources/Path_Main.h"
#include "resources/Sprite_Main.h"
#include "world/Event_Lists.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"
#include "world/Timeline_Table.h"

void LoadedTables_Free() {
    Code_Constant_FreeAll();
    // Installs a null table of length 0 in place of the loaded one.
    Code_SetCompiledTable(nullptr, 0);
    Compiled_ClearCallTable();
    Script_Free();
    // Event lists go before the objects, in the same order as in TableGame's destructor.
    ObjectLists_Free();
    Object_Free();
    Room_FreeAll();
    TimeLine_Free();
    Variable_Names_Clear();
    Sprite_Shutdown();
    Background_Reset();
    Font_DeleteAll();
    Path_Free();
    Shader_FreeAll();
    Extension_FreeAll();
    Sound_FreeAll();
    AudioGroups_Destroy();
    EmbeddedImage_Clear();
    GR_PageEntry_ClearTable();
}
