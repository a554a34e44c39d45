// The clock of the debug tools (the profiler, the overlay's timing bars, the debugger link's
// service times): the runner's clock in microseconds, never below 0.
#pragma once

#include <cstdint>

uint64_t Debug_Clock();
