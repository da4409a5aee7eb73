// The language file parser: any text, and the same table when read twice.

#include "Utils/LocalizedString.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> table;
    const int added = LocalizedStringParse(text, table);
    if (added != static_cast<int>(table.size())) std::abort();
    // A second read adds nothing: the first definition of a key wins.
    if (LocalizedStringParse(text, table) != 0) std::abort();
    for (const auto& entry : table) {
        // Line breaks come only from backslash + n pairs; a raw one cannot be inside a line.
        if (entry.first.find('\n') != std::string::npos) std::abort();
    }
    return 0;
}
