#include "skeleton/Spine_NameIndex.h"

namespace spine {

namespace {

// Main thread only, as the whole runtime.
uint64_t g_nameVisits = 0;

} // namespace

uint64_t NameIndex_Visits() {
    return g_nameVisits;
}

void NameIndex_CountVisits(uint64_t visits) {
    g_nameVisits += visits;
}

} // namespace spine
