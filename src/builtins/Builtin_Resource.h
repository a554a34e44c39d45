// The resource family's members for paths, timelines, scripts and the asset look-ups, as
// {name, function} lists. Every member starts its result as the number 0; members that give
// nothing leave it so. A member that reads more arguments than the call passes does nothing.
#pragma once

#include "core/Function_Table.h"

// path_name ... path_shift.
BuiltinImplList PathResource_Builtins();
// timeline_name ... timeline_max_moment.
BuiltinImplList TimelineResource_Builtins();
// script_name, script_exists, script_get_name, script_get_text, script_execute.
BuiltinImplList ScriptResource_Builtins();
// asset_get_index, asset_get_type.
BuiltinImplList AssetResource_Builtins();
