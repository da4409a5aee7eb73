#pragma once
// Reading JSON text without picojson's exception: picojson throws on a number beyond a double's
// range, and recurses into objects without a depth limit. Every JSON reader goes through here.

#include <picojson.h>

#include <cstddef>
#include <string>

namespace kit {
namespace json {

/// How a parse ended.
struct ParseResult {
    /// picojson's error text ("syntax error at line %d near: ..."); "" when a value was read. Empty
    /// too when the only fault is a lone number out of range (see numberOutOfRange).
    std::string error;
    /// Whether a number beyond a double's range was met; the value is then not usable.
    bool numberOutOfRange = false;
    /// Where the value ended in the text (the first character after it).
    std::string::const_iterator end;
    /// Whether a whole value was read.
    bool ok() const { return error.empty() && !numberOutOfRange; }
};

/// Parses the first complete JSON value of text into out; characters after it are left for the
/// caller (see end). Nesting deeper than maxDepth arrays and objects together fails as a syntax
/// error, so no text can exhaust the stack.
ParseResult parse(picojson::value& out, const std::string& text,
                  size_t maxDepth = picojson::DEFAULT_MAX_DEPTHS);

}  // namespace json
}  // namespace kit
