/*
 * Turns picojson values into compact text and back, with its own printing of numbers so that the
 * output does not depend on picojson's format or the process locale. Writing walks the value
 * recursively and appends to one string. Reading relies on the kit parser and adds an error text
 * for numbers that do not fit a double. The function number keeps non-finite values out of the
 * tree before it is written.
 */
#include "Data/JsonText.h"

#include "base/json.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

void appendNumber(std::string& out, double v) {
    char buf[512];  // "%f" of the largest double has 309 integer digits
    std::snprintf(buf, sizeof buf, "%f", v);
    // A process locale with a decimal comma must not leak into the file.
    const char* point = std::localeconv()->decimal_point;
    if (point && std::strcmp(point, ".") != 0) {
        const size_t n = std::strlen(point);
        // Only the first match is replaced, which is enough because "%f" prints a single decimal
        // point and no grouping. With a comma locale, "3,500000" becomes "3.500000". The length n
        // is used because a locale's point may be longer than one byte.
        if (char* p = std::strstr(buf, point)) {
            out.append(buf, p);
            out.push_back('.');
            out.append(p + n);
            return;
        }
    }
    out.append(buf);
}

// Calls itself for the elements of arrays and objects, so the depth of the value is the depth of
// the recursion.
void appendValue(std::string& out, const picojson::value& v) {
    if (v.is<picojson::null>()) {
        out.append("null");
    } else if (v.is<bool>()) {
        out.append(v.get<bool>() ? "true" : "false");
    } else if (v.is<double>()) {
        appendNumber(out, v.get<double>());
    } else if (v.is<std::string>()) {
        picojson::serialize_str(v.get<std::string>(), std::back_inserter(out));
    } else if (v.is<picojson::array>()) {
        out.push_back('[');
        bool first = true;
        for (const auto& item : v.get<picojson::array>()) {
            // The comma goes before each element except the first, so there is none after the
            // last, which JSON forbids.
            if (!first) out.push_back(',');
            first = false;
            appendValue(out, item);
        }
        out.push_back(']');
    } else if (v.is<picojson::object>()) {
        // picojson::object is a std::map: iteration is already in byte order of the keys.
        out.push_back('{');
        bool first = true;
        for (const auto& member : v.get<picojson::object>()) {
            if (!first) out.push_back(',');
            first = false;
            picojson::serialize_str(member.first, std::back_inserter(out));
            out.push_back(':');
            appendValue(out, member.second);
        }
        out.push_back('}');
    }
}

}  // namespace

namespace JsonText {

std::string serialize(const picojson::value& value) {
    std::string out;
    appendValue(out, value);
    return out;
}

std::string parse(picojson::value& out, const std::string& text) {
    const kit::json::ParseResult read = kit::json::parse(out, text);
    std::string err = read.error;
    const auto end = read.end;
    // An error already reported by the parser takes precedence over the range message.
    if (read.numberOutOfRange && err.empty()) {
        // A lone number: report it the way picojson reports its own errors.
        const int line = 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
        char buf[64];
        std::snprintf(buf, sizeof buf, "syntax error at line %d near: ", line);
        err = buf;
        for (auto it = end; it != text.end() && *it != '\n'; ++it) {
            // Control characters such as tabs are left out of the message. The cast matters where
            // char is signed: bytes of UTF-8 text would otherwise be negative and be dropped too.
            if (static_cast<unsigned char>(*it) >= ' ') err.push_back(*it);
        }
    }
    return err;
}

picojson::value number(double v) {
    return picojson::value(std::isfinite(v) ? v : 0.0);
}

}  // namespace JsonText
