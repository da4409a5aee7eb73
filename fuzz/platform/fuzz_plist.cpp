// Property-list reader: any input either fails cleanly or gives a dictionary that writes out and
// reads back to the very same text.
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "platform/plist.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kit::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::AutoreleasePool pool;
    std::string error;
    kit::Dictionary* d = kit::plist::parseDictionary(reinterpret_cast<const char*>(data), size, &error);
    if (!d) return 0;
    const std::string text = kit::plist::serialize(d);
    if (text.empty()) return 0;  // e.g. a text with a NUL byte: refused, not written
    kit::Dictionary* back = kit::plist::parseDictionary(text.data(), text.size(), &error);
    if (!back) {
        std::fprintf(stderr, "written plist does not read back: %s\n%s\n", error.c_str(), text.c_str());
        std::abort();
    }
    if (kit::plist::serialize(back) != text) {
        std::fprintf(stderr, "plist round trip changed the text:\n%s\n", text.c_str());
        std::abort();
    }
    return 0;
}
