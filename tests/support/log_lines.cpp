/*
 * Filters captured log lines by a case-sensitive substring, keeping their order; an empty text
 * matches every line.
 */
#include "log_lines.h"

namespace test_support {

std::vector<std::string> linesContaining(const kit::ScopedLogCapture& log, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : log.lines()) {
        if (line.find(text) != std::string::npos) out.push_back(line);
    }
    return out;
}

}  // namespace test_support
