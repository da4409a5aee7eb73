/*
 * Trims blanks and converts a complete piece of text to a number with std::from_chars, which does
 * not depend on the locale. Both parsers trim, drop one leading '+', convert, and write *out only
 * on success, so a default the caller put there survives a failure.
 */
#include "base/text.h"

#include <charconv>
#include <system_error>

namespace kit {
namespace text {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The trimmed text without a leading '+' (from_chars takes only '-').
std::string_view digitsOf(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    return s;
}

}  // namespace

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool parseInteger(std::string_view s, long long* out) {
    s = digitsOf(s);
    const char* b = s.data();
    const char* e = b + s.size();
    long long v = 0;
    const auto r = std::from_chars(b, e, v);
    // Comparing r.ptr with the end refuses leftovers: "12px" converts to 12 but stops at 'p'.
    if (b == e || r.ec != std::errc() || r.ptr != e) return false;
    *out = v;
    return true;
}

bool parseNumber(std::string_view s, double* out, bool allowOutOfRange) {
    s = digitsOf(s);
    const char* b = s.data();
    const char* e = b + s.size();
    double v = 0;
    const auto r = std::from_chars(b, e, v);
    // Even when out of range, from_chars moves ptr past the number, so the leftover check below
    // still works.
    const bool converted = r.ec == std::errc() || (allowOutOfRange && r.ec == std::errc::result_out_of_range);
    if (b == e || !converted || r.ptr != e) return false;
    *out = v;
    return true;
}

}  // namespace text
}  // namespace kit
