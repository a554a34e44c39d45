// Script-object mode switched on and off: with bit 15 (0x8000) of the game file header's info
// flags the loader turns the mode on, and with it the library is installed into the interpreter
// (conversions, comparisons, object scopes, function values, exceptions), the argument getters
// (ToNumber of strings and objects), the collector (the library's roots), the value hooks
// (iterator references), the JSON encoder (objects) and the global variables (accessor pairs,
// names of built-ins as function values). Without the bit every one of them is removed again.
#pragma once

void JS_SetScriptObjectMode(bool on);
bool JS_LibraryInstalled();
