// Heap allocations of a benchmark process, counted by replacing the global operator new; linked
// into each benchmark that reports allocs_per_frame.
#include "bench/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {
unsigned long long g_allocations = 0;
bool g_tracing = false;
bool g_inTrace = false;

void count() {
    ++g_allocations;
    if (!g_tracing || g_inTrace) return;
    // backtrace() may load its unwinder with malloc the first time, never with operator new; the
    // flag keeps a trace from tracing itself all the same.
    g_inTrace = true;
    void* frames[24];
    const int depth = backtrace(frames, 24);
    static const char kHeader[] = "--- allocation in a traced stretch:\n";
    if (write(2, kHeader, sizeof kHeader - 1) < 0) {}
    backtrace_symbols_fd(frames, depth, 2);
    g_inTrace = false;
}

void* allocate(std::size_t size) {
    count();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    count();
    const std::size_t a = static_cast<std::size_t>(align);
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    count();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    count();
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

unsigned long long hop::bench::heapAllocations() { return g_allocations; }

void hop::bench::setAllocationTracing(bool on) {
    static const bool enabled = std::getenv("HOP_BENCH_TRACE_ALLOCATIONS") != nullptr;
    g_tracing = on && enabled;
}
