// The C library's heap as the program's entry sets it up before anything else runs: no trimming
// of the heap's top (the software renderer's per-frame blocks would otherwise be handed back to
// the kernel and faulted in again every frame), and large blocks kept on the heap instead of
// mapped and unmapped one by one. A benchmark process calls it first, to run as the program does.
#pragma once

#include <malloc.h>

inline void ProgramHeap_SetUp() {
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}
