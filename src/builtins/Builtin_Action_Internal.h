// What the action files share: the relative flag's arithmetic and the missing-service report.
#pragma once

#include "builtins/Builtin_Action.h"
#include "core/Function_Args.h"
#include "world/Event_Dispatch.h"
#include "world/Instance_Class.h"

#include <string>

// value, or value added to `current` while the relative flag is set (double sum, float result).
inline float Action_Relative(float value, float current) {
    return Event_ActionRelative() ? static_cast<float>(static_cast<double>(current) + value) : value;
}
// Positions offset by self's place while the relative flag is set.
inline float Action_RelativeX(const CInstance* self, float x) {
    return self != nullptr ? Action_Relative(x, self->x) : x;
}
inline float Action_RelativeY(const CInstance* self, float y) {
    return self != nullptr ? Action_Relative(y, self->y) : y;
}

// The running action's name (for the not-implemented report).
const char* Action_Name();
// Raises "<name>: not implemented" for an action whose service is missing.
void Action_NotImplemented();

// The value's text form; with `hash_newlines` the '#' rule of version-1 games is applied.
std::string Action_Text(const RValue& value, bool hash_newlines);

// Four coordinates offset by self's place while relative (x1, x2 by x; y1, y2 by y).
struct ActionBox {
    float x1, y1, x2, y2;
};
ActionBox Action_ReadBox(const CInstance* self, const RValue* args);
