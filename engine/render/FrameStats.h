// What a frame's drawing cost: draw calls and commands, for tests and benchmarks.
#pragma once

namespace hop {

struct FrameStats {
    int drawCalls = 0;       ///< GL draw calls (headless: the calls the queue would issue)
    int meshCommands = 0;
    int quadCommands = 0;
    int customCommands = 0;
    int quads = 0;
    int passes = 0;          ///< camera passes

    FrameStats& operator+=(const FrameStats& o) {
        drawCalls += o.drawCalls;
        meshCommands += o.meshCommands;
        quadCommands += o.quadCommands;
        customCommands += o.customCommands;
        quads += o.quads;
        passes += o.passes;
        return *this;
    }
};

/// The statistics of the last frame the frame drawer finished.
const FrameStats& getLastFrameStats();
void setLastFrameStats(const FrameStats& stats);

}  // namespace hop
