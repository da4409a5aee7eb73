/*
 * Feeds text to picojson through a context that builds the value in place. Each array or object
 * item gets its own context, pointing at its slot in the parent and sharing one overflow flag, so
 * a number out of range stops the levels above it as well.
 */
#include "base/json.h"

#include <cmath>

namespace kit {
namespace json {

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
        // With a limit of 2, [[1]] passes: the depth goes from 2 to 1 to 0, and a number needs
        // none. A third bracket finds 0 and fails.
        if (depths_ == 0) return false;
        --depths_;
        *out_ = picojson::value(picojson::array_type, false);
        return true;
    }
    template <typename Iter>
    bool parse_array_item(picojson::input<Iter>& in, size_t) {
        picojson::array& a = out_->get<picojson::array>();
        a.push_back(picojson::value());
        // The pointer to the new element stays valid because the array grows again only after this
        // item is done.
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
        // A repeated key reuses its slot, so the last value wins: {"a":1,"a":2} gives 2.
        SafeParseContext ctx(&o[key], depths_, overflow_);
        return picojson::_parse(ctx, in) && !*overflow_;
    }
    bool parse_object_stop() {
        // Gives the level back, so siblings do not use up the limit; only nesting does.
        ++depths_;
        return true;
    }

private:
    picojson::value* out_;
    size_t depths_;
    bool* overflow_;
};

}  // namespace

ParseResult parse(picojson::value& out, const std::string& text, size_t maxDepth) {
    ParseResult result;
    SafeParseContext ctx(&out, maxDepth, &result.numberOutOfRange);
    // result.end points into text, so the string must outlive any use of it.
    result.end = picojson::_parse(ctx, text.begin(), text.end(), &result.error);
    return result;
}

}  // namespace json
}  // namespace kit
