#pragma once
// Small text helpers of the file readers: trimming and strict whole-text numbers.

#include <charconv>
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

/// std::from_chars of a decimal floating-point number (general format) on every standard library
/// we build with: libc++ before 17 (emscripten's) has none for floating point.
std::from_chars_result numberFromChars(const char* first, const char* last, double& value);
std::from_chars_result numberFromChars(const char* first, const char* last, float& value);
/// std::to_chars of a double, the shortest text that reads back to the same value.
std::to_chars_result numberToChars(char* first, char* last, double value);

}  // namespace text
}  // namespace kit
