// The game executable's entry point: the engine's main.
#include "engine/core/engine.h"

int main(int argc, char** argv) {
    return QEL::engineMain(argc, argv);
}
