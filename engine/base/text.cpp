#include "base/text.h"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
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
    const auto r = numberFromChars(b, e, v);
    const bool converted = r.ec == std::errc() || (allowOutOfRange && r.ec == std::errc::result_out_of_range);
    if (b == e || !converted || r.ptr != e) return false;
    *out = v;
    return true;
}

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
// strtod in the "C" locale (the only one a WebAssembly build has) reads what from_chars reads once
// what from_chars refuses is refused first: spaces, a '+', and hexadecimal (from_chars reads the
// "0" of "0x1" and stops). A result out of range leaves value alone, as from_chars does.
std::from_chars_result numberFromChars(const char* first, const char* last, double& value) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    const bool startsWell = p < last && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'i' || *p == 'I' ||
                                         *p == 'n' || *p == 'N');
    if (!startsWell) return {first, std::errc::invalid_argument};
    std::string copy(first, last);
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) copy.resize(size_t(p - first) + 1);
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - copy.c_str());
    if (errno == ERANGE && (std::isinf(d) || d == 0.0)) return {ptr, std::errc::result_out_of_range};
    value = d;
    return {ptr, std::errc()};
}

std::from_chars_result numberFromChars(const char* first, const char* last, float& value) {
    double d = 0.0;
    const std::from_chars_result r = numberFromChars(first, last, d);
    if (r.ec != std::errc()) return r;
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) {
        return {r.ptr, std::errc::result_out_of_range};
    }
    value = static_cast<float>(d);
    return r;
}

// The shortest "%.*g" that reads back to the same double: the same digits as to_chars' shortest
// form; the notation may differ where both are as short.
std::to_chars_result numberToChars(char* first, char* last, double value) {
    char buf[40];
    int n = 0;
    for (int precision = 1; precision <= 17; ++precision) {
        n = std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (n > 0 && std::strtod(buf, nullptr) == value) break;
    }
    if (n <= 0 || n > last - first) return {last, std::errc::value_too_large};
    std::copy(buf, buf + n, first);
    return {first + n, std::errc()};
}
#else
std::from_chars_result numberFromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

std::from_chars_result numberFromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}

std::to_chars_result numberToChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
#endif

}  // namespace text
}  // namespace kit
