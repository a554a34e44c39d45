/*
 * Checks that a call passed enough arguments; otherwise reports the current built-in and first
 * missing position, reading a negative count as zero.
 */
#include "builtins/Builtin_Arguments.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"

bool Builtin_ArgumentsGiven(int argc, int needed) {
    if (argc >= needed) return true;
    const char* name = g_pCurrentBuiltin != nullptr ? g_pCurrentBuiltin->name : "<unknown built-in>";
    Error_Runtime("%s :: argument %d is missing", name, (argc < 0 ? 0 : argc) + 1);
    return false;
}
