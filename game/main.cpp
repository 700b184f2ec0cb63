// Entry point of the game binary.
#include "engine/core/Log.h"

int main() {
    hop::log("hopstone: engine not yet wired");
    return 0;
}
