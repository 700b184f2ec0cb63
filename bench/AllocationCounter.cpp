// Heap allocations of a benchmark process, counted by replacing the global operator new; linked
// into each benchmark that reports allocs_per_frame.
#include "bench/AllocationCounter.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {
unsigned long long g_allocations = 0;
unsigned long long g_driverAllocations = 0;
bool g_inStretch = false;
bool g_printing = false;
bool g_inTrace = false;

// Whether a return address lies in the GL driver (Mesa's llvmpipe and its LLVM, or a vendor's
// libGL): the driver compiles a shader variant the first time a draw needs it, with operator new.
bool inDriver(void* address) {
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname) return false;
    const char* name = info.dli_fname;
    for (const char* part : {"libLLVM", "libgallium", "_dri.so", "libGLX", "libEGL_mesa", "libGL"}) {
        if (std::strstr(name, part)) return true;
    }
    return false;
}

void count() {
    ++g_allocations;
    if (!g_inStretch || g_inTrace) return;
    // backtrace() may load its unwinder with malloc the first time, never with operator new; the
    // flag keeps a trace from tracing itself all the same.
    g_inTrace = true;
    void* frames[48];
    const int depth = backtrace(frames, 48);
    bool driver = false;
    for (int i = 1; i < depth && !driver; ++i) driver = inDriver(frames[i]);
    if (driver) ++g_driverAllocations;
    if (g_printing) {
        static const char kOurs[] = "--- allocation in a traced stretch:\n";
        static const char kDriver[] = "--- allocation in a traced stretch (GL driver):\n";
        const char* header = driver ? kDriver : kOurs;
        const size_t length = driver ? sizeof kDriver - 1 : sizeof kOurs - 1;
        if (write(2, header, length) < 0) {}
        backtrace_symbols_fd(frames, depth, 2);
    }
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

unsigned long long hop::bench::driverAllocations() { return g_driverAllocations; }

void hop::bench::setAllocationTracing(bool on) {
    static const bool printing = std::getenv("HOP_BENCH_TRACE_ALLOCATIONS") != nullptr;
    g_inStretch = on;
    g_printing = printing;
}
