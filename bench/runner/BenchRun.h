// The run both runner benchmarks time: a running scene on the built resources, a scratch store
// under the build tree, the shipped catalogue and a fixed seed, two seconds in.
#pragma once

namespace hop::bench {

/// Starts it, with its store in bench-scratch/<scratchName>. withHud also loads the catalogues and
/// the UI sheet as the logo scene does and sets the visible rectangle, so the HUD is drawn too.
/// False when the run is not running once started.
bool startBenchRun(const char* scratchName, bool withHud);

}  // namespace hop::bench
