// Tracks which GL context a lazily uploaded object belongs to, so a new context re-uploads it.
#pragma once

#include <cstdint>

namespace hop {

/// The generation of the current GL context: 0 when there is none (headless), and a new value
/// each time a GLDevice is made for a context. Uploaded objects compare it with their own.
uint32_t getGLContextGeneration();

/// Whether a GL context is there to draw with (a GLDevice exists).
inline bool hasGLContext() { return getGLContextGeneration() != 0; }

namespace detail {
/// Called by GLDevice when it is made for a context (starts a generation) and destroyed (ends it).
uint32_t beginGLContextGeneration();
void endGLContextGeneration();
}  // namespace detail

}  // namespace hop
