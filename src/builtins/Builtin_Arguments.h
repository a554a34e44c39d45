// The argument-count check of the built-ins of this folder: a built-in reads argument positions
// only below the count its call passed. A call that passes fewer than a built-in needs raises
// "<name> :: argument <n> is missing" (n the first missing position, counted from 1) and the
// built-in returns with its default result.
#pragma once

// True when `argc` covers `needed` arguments; otherwise reports the first missing one.
bool Builtin_ArgumentsGiven(int argc, int needed);
