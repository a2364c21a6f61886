// How the process keeps memory it frees, set once at start-up.
#pragma once

namespace qrt {

// Large result sets are read again and again (a journal refreshed, a provider
// read per request): freed blocks stay in the process for the next read
// instead of going back to the system and being faulted in anew page by page.
// Costs up to the trim threshold of retained free memory.
void keepFreedMemory();

} // namespace qrt
