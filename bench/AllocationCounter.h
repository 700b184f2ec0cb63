// Heap allocations of a benchmark process, counted by replacing the global operator new.
#pragma once

namespace hop::bench {

/// How many times operator new (any form) has run in this process so far.
unsigned long long heapAllocations();

/// Marks the stretch whose allocations should be zero (a steady frame). An allocation inside it
/// is looked at (a backtrace: it should be rare), and one made by the GL driver is counted apart
/// (driverAllocations). With the environment variable HOP_BENCH_TRACE_ALLOCATIONS set, each one
/// prints its backtrace to stderr (addr2line -f -C -e BINARY OFFSET names the frames).
void setAllocationTracing(bool on);

/// How many of the allocations inside marked stretches the GL driver made (Mesa's llvmpipe
/// compiles a shader variant, with LLVM, the first time a draw needs it).
unsigned long long driverAllocations();

}  // namespace hop::bench
