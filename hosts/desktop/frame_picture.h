#pragma once
// The picture of the frame just drawn: the running scene drawn once more, unchanged, into a PNG or
// JPEG file (by its extension). The program's --shot pictures and the screens tool use it.

#include <string>

namespace skyhop {

/// Draws the running scene again and writes it to path (its folder made if missing); false when
/// the file could not be written.
bool saveFramePicture(const std::string& path);

/// Draws the running scene again, unchanged, and shows it (a window while the frame loop is
/// stopped: what the host draws over the game still changes).
void showStillFrame();

}  // namespace skyhop
