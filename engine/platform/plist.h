#pragma once
// XML property lists: read into and written from the engine's boxed values.
//   <dict> Dictionary, <array> Array, <string> String, <integer> Integer, <real> Double,
//   <true/> <false/> Bool; <date> reads as a String of its text, <data> as a String of its
//   decoded bytes. Anything else makes the whole read fail (null and a log line).

#include "base/dictionary.h"
#include "base/geometry.h"

#include <cstddef>
#include <string>

namespace kit {
namespace plist {

/// The root dictionary of a plist file (a name resolved through FileUtils, or a path);
/// autoreleased, null (with a log line) when the file is missing or is not a plist dictionary.
Dictionary* readDictionaryFromFile(const std::string& nameOrPath);
/// The root dictionary of plist text; autoreleased, null (with a log line) on any error.
Dictionary* parseDictionary(const char* data, size_t size);
/// As parseDictionary, with the error text in *error instead of the log (fuzzers, tools).
Dictionary* parseDictionary(const char* data, size_t size, std::string* error);

/// The XML text of dict. "" (with a log line) when it holds something a plist cannot carry
/// (an object of another type, a text with a NUL byte, a dictionary inside itself).
std::string serialize(const Dictionary* dict);
/// Writes serialize(dict) to path atomically; false when either step fails.
bool writeDictionaryToFile(const Dictionary* dict, const std::string& path);

/// Reads "{x,y}" (spaces allowed around numbers); false leaves *out alone.
bool parsePoint(const std::string& text, Vec2* out);
/// Reads "{w,h}".
bool parseSize(const std::string& text, Size* out);
/// Reads "{{x,y},{w,h}}".
bool parseRect(const std::string& text, Rect* out);

}  // namespace plist
}  // namespace kit
