// The keyboard, mouse and io built-ins of the Interaction family (keyboard_check and its kin,
// the key map, mouse buttons and wheel, the clears, the waits, Num Lock, synthesised keys and
// the gpio names that do nothing here), as an implementation list, and the fast entry compiled
// code calls for keyboard_check.
#pragma once

#include "core/Function_Table.h"

#include <cstdint>

BuiltinImplList Input_Builtins();

// keyboard_check: 1 when the key is held. Key 0 is "no key held", key 1 "some key held"; any
// key outside 0..255 gives 0.
uint8_t Direct_keyboard_check(int32_t key);

// The double-click flag device_mouse_dbclick_enable stores (1 at start; nothing reads it).
bool Input_DoubleClickEnabled();

// How long keyboard_wait and mouse_wait sleep between two pumps of the window messages.
constexpr int64_t INPUT_WAIT_SLEEP_US = 50000;
