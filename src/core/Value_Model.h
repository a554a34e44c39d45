// The whole value model in one include, for game code and the runtime parts that work
// on values: the value and its blocks, conversions and comparison, the text form, the
// operators and serialisation.
#pragma once

#include "core/Error_Runtime.h"
#include "core/String_Support.h"
#include "core/Value_Convert.h"
#include "core/Value_Operators.h"
#include "core/Value_RValue.h"
#include "core/Value_Serialise.h"
#include "core/Value_Text.h"
