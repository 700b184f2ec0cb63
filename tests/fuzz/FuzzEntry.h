// Shared set-up of the fuzz entry files: the readers' log lines stay off stderr.
#pragma once

#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every broken input logs a line; printing millions of them would slow the run to a crawl.
    hop::setLogToStderr(false);
    return 0;
}
