// Entry point of the game binary.
#include "app/GameApplication.h"

int main(int argc, char** argv) {
    GameApplication app;
    return app.run(argc, argv);
}
