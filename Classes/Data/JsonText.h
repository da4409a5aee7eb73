#pragma once
// The JSON text form of the saved records and the ad configuration, over picojson values.
// picojson prints numbers its own way; the save text needs every number in the C "%f" form.

#include <picojson.h>

#include <string>

namespace JsonText {

/// Compact text: no white space, object members in ascending byte order of their keys,
/// numbers printed with "%f" (six decimals), booleans as true/false, strings JSON-escaped.
std::string serialize(const picojson::value& value);

/// Parses the first complete JSON value of text into out; characters after it are ignored.
/// Returns "" on success, else picojson's error text ("syntax error at line %d near: ...").
/// A number too large for a double is a syntax error (picojson itself would throw), and nesting
/// deeper than 100 arrays or objects is refused, so no text can crash the reader.
std::string parse(picojson::value& out, const std::string& text);

/// A JSON number; a value that is not finite (no JSON form) becomes 0.
picojson::value number(double v);

/// Sets field from obj[key] when that member exists and has field's JSON type; otherwise the
/// field keeps its value (wrong types are skipped field by field).
template <typename T>
void readMember(const picojson::object& obj, const char* key, T& field) {
    auto it = obj.find(key);
    if (it != obj.end() && it->second.is<T>()) field = it->second.get<T>();
}

}  // namespace JsonText
