// The game executable's entry point: the engine's main. The application's result becomes a status
// the system reads as success or failure.
#include "engine/core/engine.h"

int main(int argc, char** argv) {
    return QEL::processExitStatus(QEL::engineMain(argc, argv));
}
