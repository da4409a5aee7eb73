#pragma once
// Small text helpers of the file readers: trimming and strict whole-text numbers.

#include <string>
#include <string_view>

namespace kit {
namespace text {

/// s without the spaces, tabs, carriage returns and line feeds at either end.
std::string_view trim(std::string_view s);

/// Reads s (trimmed) as a whole decimal integer with an optional sign; false for anything else,
/// an empty text or a value beyond long long.
bool parseInteger(std::string_view s, long long* out);

/// Reads s (trimmed) as a whole decimal number with an optional sign (from_chars syntax: digits,
/// a point, an exponent, "inf", "nan"); false for anything else or an empty text. Out of range,
/// the number is refused unless allowOutOfRange, which stores what the conversion gives.
bool parseNumber(std::string_view s, double* out, bool allowOutOfRange = false);

}  // namespace text
}  // namespace kit
