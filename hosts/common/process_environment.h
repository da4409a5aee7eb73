#pragma once
// What a host on this machine takes from its process environment and hands to the engine: the
// desktop program and the JNI library loaded by a desktop JVM read the same variables the same
// way. A phone's host sets none of them (its activity gives the folders and the language).
//   SKYHOP_ASSETS   the assets folder (else the assets/ folder the build recorded)
//   SKYHOP_DATA_DIR the writable folder (else $XDG_DATA_HOME/skyhop when absolute, else
//                   ~/.local/share/skyhop)
//   LANG            the device locale
//   SKYHOP_AUDIO    "silent": no sound device is opened
//   SKYHOP_SEED     the seed of a repeatable run (each host parses it with its own options)

#include <string>

namespace skyhop {

/// The environment of the process; empty values count as unset.
struct HostEnvironment {
    std::string resourceRoot;  ///< $SKYHOP_ASSETS, else the build's assets/ folder; ends with '/'
    std::string writablePath;  ///< $SKYHOP_DATA_DIR, else $XDG_DATA_HOME/skyhop (when absolute),
                               ///< else ~/.local/share/skyhop; ends with '/'
    bool silentAudio = false;  ///< $SKYHOP_AUDIO is "silent"
    std::string locale;        ///< $LANG
    std::string seed;          ///< $SKYHOP_SEED as written
};

/// Reads the environment of the process.
HostEnvironment readHostEnvironment();

}  // namespace skyhop
