#include "Data/JsonText.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// picojson's default context, except that a number beyond a double fails the parse instead of
// throwing, and objects count towards the nesting limit like arrays do. picojson ignores what
// set_number answers, so an overflow is remembered and fails the enclosing item right after it.
class SafeParseContext {
public:
    SafeParseContext(picojson::value* out, size_t depths, bool* overflow)
        : out_(out), depths_(depths), overflow_(overflow) {}
    SafeParseContext(const SafeParseContext&) = delete;
    SafeParseContext& operator=(const SafeParseContext&) = delete;

    bool set_null() {
        *out_ = picojson::value();
        return true;
    }
    bool set_bool(bool b) {
        *out_ = picojson::value(b);
        return true;
    }
    bool set_number(double f) {
        if (!std::isfinite(f)) {
            *overflow_ = true;
            *out_ = picojson::value();
            return true;
        }
        *out_ = picojson::value(f);
        return true;
    }
    template <typename Iter>
    bool parse_string(picojson::input<Iter>& in) {
        *out_ = picojson::value(picojson::string_type, false);
        return picojson::_parse_string(out_->get<std::string>(), in);
    }
    bool parse_array_start() {
        if (depths_ == 0) return false;
        --depths_;
        *out_ = picojson::value(picojson::array_type, false);
        return true;
    }
    template <typename Iter>
    bool parse_array_item(picojson::input<Iter>& in, size_t) {
        picojson::array& a = out_->get<picojson::array>();
        a.push_back(picojson::value());
        SafeParseContext ctx(&a.back(), depths_, overflow_);
        return picojson::_parse(ctx, in) && !*overflow_;
    }
    bool parse_array_stop(size_t) {
        ++depths_;
        return true;
    }
    bool parse_object_start() {
        if (depths_ == 0) return false;
        --depths_;
        *out_ = picojson::value(picojson::object_type, false);
        return true;
    }
    template <typename Iter>
    bool parse_object_item(picojson::input<Iter>& in, const std::string& key) {
        picojson::object& o = out_->get<picojson::object>();
        SafeParseContext ctx(&o[key], depths_, overflow_);
        return picojson::_parse(ctx, in) && !*overflow_;
    }
    bool parse_object_stop() {
        ++depths_;
        return true;
    }

private:
    picojson::value* out_;
    size_t depths_;
    bool* overflow_;
};

void appendNumber(std::string& out, double v) {
    char buf[512];  // "%f" of the largest double has 309 integer digits
    std::snprintf(buf, sizeof buf, "%f", v);
    // A process locale with a decimal comma must not leak into the file.
    const char* point = std::localeconv()->decimal_point;
    if (point && std::strcmp(point, ".") != 0) {
        const size_t n = std::strlen(point);
        if (char* p = std::strstr(buf, point)) {
            out.append(buf, p);
            out.push_back('.');
            out.append(p + n);
            return;
        }
    }
    out.append(buf);
}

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
    std::string err;
    bool overflow = false;
    SafeParseContext ctx(&out, picojson::DEFAULT_MAX_DEPTHS, &overflow);
    const auto end = picojson::_parse(ctx, text.begin(), text.end(), &err);
    if (overflow && err.empty()) {
        // A lone number: report it the way picojson reports its own errors.
        const int line = 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
        char buf[64];
        std::snprintf(buf, sizeof buf, "syntax error at line %d near: ", line);
        err = buf;
        for (auto it = end; it != text.end() && *it != '\n'; ++it) {
            if (static_cast<unsigned char>(*it) >= ' ') err.push_back(*it);
        }
    }
    return err;
}

picojson::value number(double v) {
    return picojson::value(std::isfinite(v) ? v : 0.0);
}

}  // namespace JsonText
