/*
 * Reads the runner's timer and clamps any value at or below zero to 0 before widening it to
 * unsigned.
 */
#include "devtools/Debug_Clock.h"

#include "core/Support_Timer.h"

uint64_t Debug_Clock() {
    const int64_t now = Timing_Time();
    return now > 0 ? static_cast<uint64_t>(now) : 0;
}
