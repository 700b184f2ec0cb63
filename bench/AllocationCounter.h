// Heap allocations of a benchmark process, counted by replacing the global operator new.
#pragma once

namespace hop::bench {

/// How many times operator new (any form) has run in this process so far.
unsigned long long heapAllocations();

/// Marks the stretch whose allocations should be zero (a steady frame). With the environment
/// variable HOP_BENCH_TRACE_ALLOCATIONS set, every operator new inside it prints a backtrace to
/// stderr (symbolise with addr2line, or build with -rdynamic for names), so a rare allocation can
/// be found; without it this only sets a flag.
void setAllocationTracing(bool on);

}  // namespace hop::bench
