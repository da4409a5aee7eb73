#pragma once
// What the library takes from its process environment at load, for hosts that do not call
// kit.KitRenderer.nativeSetContext (a JVM on a desktop): the variables of
// hosts/common/process_environment.h, read as the desktop program reads them. nativeSetContext,
// called before the first nativeInit, overrides the folders and the language. SKYHOP_SEED takes a
// decimal number from 0 to 4294967295. A phone's host sets none of these.

namespace skyhop {

/// Hands the engine the folders, locale, sound and seed of the environment; once, at load.
void applyHostEnvironment();

}  // namespace skyhop
