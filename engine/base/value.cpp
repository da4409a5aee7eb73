/*
 * Creates the boxes and gives their first reference to the current autorelease pool, so a caller
 * that keeps a box beyond the pool's next drain must retain it.
 */
#include "base/value.h"

#include <cstdarg>
#include <cstdio>

namespace kit {

Integer* Integer::create(long long value) {
    auto* p = new Integer(value);
    p->autorelease();
    return p;
}

Double* Double::create(double value) {
    auto* p = new Double(value);
    p->autorelease();
    return p;
}

Bool* Bool::create(bool value) {
    auto* p = new Bool(value);
    p->autorelease();
    return p;
}

String* String::create(const std::string& value) {
    auto* p = new String(value);
    p->autorelease();
    return p;
}

String* String::createWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures the text, which is why the arguments were copied for the second one.
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    // An empty result or a format error gives an empty String.
    if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&text[0], text.size(), format, copy);
        text.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    return create(text);
}

}  // namespace kit
