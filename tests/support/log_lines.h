#pragma once
// Reading what a kit::ScopedLogCapture caught.

#include "base/log.h"

#include <string>
#include <vector>

namespace test_support {

/// The captured lines that contain text.
std::vector<std::string> linesContaining(const kit::ScopedLogCapture& log, const std::string& text);

}  // namespace test_support
