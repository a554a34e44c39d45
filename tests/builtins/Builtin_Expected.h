// The test's copy of every family's names, counts, flags and modes, in start-up order.
#pragma once

#include <cstddef>

struct ExpectedFamily {
    const char* name;
    const char* entries; // "name count[*][ v1| v2| f800| f700], ..."
};

extern const ExpectedFamily kExpectedFamilies[];
extern const size_t kExpectedFamilyCount;
