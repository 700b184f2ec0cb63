// Heap allocations of a benchmark process, counted by replacing the global operator new.
#pragma once

namespace hop::bench {

/// How many times operator new (any form) has run in this process so far.
unsigned long long heapAllocations();

}  // namespace hop::bench
