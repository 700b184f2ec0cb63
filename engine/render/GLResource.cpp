// Tracks which GL context a lazily uploaded object belongs to, so a new context re-uploads it.
#include "engine/render/GLResource.h"

namespace hop {

namespace {
uint32_t g_current = 0;
uint32_t g_last = 0;
}  // namespace

uint32_t getGLContextGeneration() { return g_current; }

namespace detail {
uint32_t beginGLContextGeneration() {
    g_current = ++g_last;
    return g_current;
}
void endGLContextGeneration() { g_current = 0; }
}  // namespace detail

}  // namespace hop
