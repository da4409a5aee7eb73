#pragma once
// What the library takes from its process environment at load, for hosts that do not call
// kit.KitRenderer.nativeSetContext (a JVM on a desktop). nativeSetContext, called before the first
// nativeInit, overrides the folders and the language. A phone's host sets none of these.
//   SKYHOP_ASSETS   the assets folder (else the assets/ folder the build recorded)
//   SKYHOP_DATA_DIR the writable folder (else $XDG_DATA_HOME/skyhop when absolute, else
//                   ~/.local/share/skyhop)
//   LANG            the device locale
//   SKYHOP_AUDIO    "silent": no sound device is opened
//   SKYHOP_SEED     a number from 0 to 4294967295: the seeded random source, for repeatable runs

namespace skyhop {

/// Hands the engine the folders, locale, sound and seed of the environment; once, at load.
void applyHostEnvironment();

}  // namespace skyhop
