// What a frame's drawing cost: draw calls and commands, for tests and benchmarks.
#include "engine/render/FrameStats.h"

namespace hop {

namespace {
FrameStats g_lastFrame;
}  // namespace

const FrameStats& getLastFrameStats() { return g_lastFrame; }
void setLastFrameStats(const FrameStats& stats) { g_lastFrame = stats; }

}  // namespace hop
