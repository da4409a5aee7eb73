// skyhop: the desktop program (a window, or off-screen with --headless).
#include "desktop_runner.h"

int main(int argc, char** argv) {
    return skyhop::runDesktop(argc, argv);
}
