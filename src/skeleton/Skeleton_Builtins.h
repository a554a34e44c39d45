// The skeleton built-ins (skeleton_animation_*, skeleton_skin_*, skeleton_attachment_*,
// skeleton_bone_*, skeleton_get_*, the list built-ins and the draw_skeleton family): each reads its
// arguments by position and calls the skeleton instance of the calling instance or the skeleton
// sprite it names. An instance whose sprite is not a skeleton sprite has no skeleton instance; the
// built-ins then answer their "no state" result and change nothing.
#pragma once

#include "core/Function_Table.h"

BuiltinImplList Skeleton_Builtins();
