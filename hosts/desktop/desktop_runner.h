#pragma once
// The skyhop program: reads the command line, starts the game on a window or an off-screen view
// and drives its frames (mouse, script or the demo player), writes the pictures asked for and
// prints one summary line per run.

namespace skyhop {

/// Exit statuses of the program.
enum ExitStatus {
    kExitOk = 0,
    kExitFailure = 1,  ///< no GL, missing assets, a picture that could not be written, a stall
    kExitUsage = 2,    ///< bad arguments or a bad script
};

/// Whether a display is there to open a window on ($DISPLAY, $WAYLAND_DISPLAY or an explicit
/// $SDL_VIDEODRIVER).
bool hasDisplay();

/// Starts the program again, once, with glibc's allocator told to back its heap and its large
/// blocks with the kernel's transparent huge pages (GLIBC_TUNABLES glibc.malloc.hugetlb=1, which
/// glibc reads only as a process starts), unless the tunable is set already, the kernel has no
/// such pages or this is a sanitizer build (its own allocator). Returns when it does not restart.
/// Call it first in main, before anything is read or started.
void restartWithHugePages(char** argv);

/// Runs the program with its command line; returns the exit status.
int runDesktop(int argc, char** argv);

/// Ends the process with status once runDesktop has returned: standard output and error are
/// flushed, and the libraries' own teardown at exit (the GL driver's threads joined, its
/// compiler's tables freed) is skipped, since the program wrote and closed everything it writes
/// before its last frame was done. Under a sanitizer the ordinary exit runs (its checks run at
/// exit).
[[noreturn]] void endProcess(int status);

}  // namespace skyhop
