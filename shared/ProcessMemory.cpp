#include "ProcessMemory.h"

#include <malloc.h>

namespace qrt {

namespace {

// Blocks below this come from the heap and are reused; above it each is mapped
// on its own (glibc's ceiling for the setting on 64-bit systems).
constexpr int kMmapThreshold = 32 * 1024 * 1024;
// Free memory kept at the heap's top before any is given back.
constexpr int kTrimThreshold = 128 * 1024 * 1024;

} // namespace

void keepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

} // namespace qrt
