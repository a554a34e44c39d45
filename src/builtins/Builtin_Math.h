// The Math family's built-ins and the Game family's geometry tests, as {name, function}
// lists. The family order tables bind each registered name to its function from these lists.
//
// Every built-in here reads only the arguments the call passes: a call with fewer arguments
// than a built-in reads leaves its default result (or gives the built-in's own count error
// where it has one).
#pragma once

#include "core/Function_Table.h"

// Type tests, typeof and the array built-ins.
BuiltinImplList MathArrays_Builtins();
// random, random_range, irandom, irandom_range, the seed built-ins, randomize / randomise,
// random_use_old_version and choose.
BuiltinImplList Random_Builtins();
// Rounding, elementary functions, averages and selection, the epsilon and the conversions
// real, int64 and ptr.
BuiltinImplList MathNumbers_Builtins();
// Single-precision trigonometry, degrees and radians, distances, directions, lengthdir,
// angle_difference and the dot products.
BuiltinImplList MathVectors_Builtins();
// string, string_format, chr, ansi_char, ord and the reading string built-ins.
BuiltinImplList String_Builtins();
// The string built-ins that build a changed text.
BuiltinImplList StringEdit_Builtins();
// point_in_rectangle ... rectangle_in_circle.
BuiltinImplList Geometry_Builtins();
