/*
 * Reads the text description of one atlas page and the named regions on it. parse() walks the text
 * line by line: first the image name, then unindented "key: value" headers, then region blocks,
 * each an unindented name followed by indented keys. The helpers return an empty string or a
 * description of the problem, which parse() reports with a line number after clearing the atlas. A
 * region is checked as a whole once its block has ended, because its keys may come in any order.
 */
#include "skeleton/atlas.h"

#include "base/text.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace kit {

namespace {

// Larger than any texture we can load; keeps every sum below well inside int.
constexpr long kMaxPixels = 16384;

bool isBlank(const std::string& s) {
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

std::string trim(const std::string& s) { return std::string(text::trim(s)); }

// Splits "key: value" at its first colon; false when there is no colon or the key is empty.
bool splitKeyValue(const std::string& line, std::string& key, std::string& value) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    key = trim(line.substr(0, colon));
    value = trim(line.substr(colon + 1));
    return !key.empty();
}

// A whole decimal integer, optionally negative, of at most kMaxPixels in magnitude.
bool parseInt(const std::string& s, long& out) {
    // Seven characters keep the sum below at 9999999 or less, which fits a long of 32 bits. The
    // limit is tested before the sign is applied, so -16384 to 16384 pass; a leading plus sign is
    // refused as a non-digit.
    if (s.empty() || s.size() > 7) return false;
    size_t i = 0;
    const bool negative = s[0] == '-';
    if (negative) i = 1;
    if (i == s.size()) return false;
    long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    if (v > kMaxPixels) return false;
    out = negative ? -v : v;
    return true;
}

// "a, b": exactly two integers.
bool parsePair(const std::string& value, long& a, long& b) {
    const size_t comma = value.find(',');
    if (comma == std::string::npos) return false;
    // Splitting at the first comma also refuses a third number: "1,2,3" leaves "2,3" for the
    // second half, and its comma is not a digit.
    return parseInt(trim(value.substr(0, comma)), a) && parseInt(trim(value.substr(comma + 1)), b);
}

bool parseFilterName(const std::string& s, AtlasFilter& out) {
    // Mip-mapped minification is sampled linearly: our pages have no mip levels.
    if (s == "Nearest") {
        out = AtlasFilter::Nearest;
        return true;
    }
    if (s == "Linear" || s == "MipMap" || s == "MipMapNearestNearest" || s == "MipMapLinearNearest" ||
        s == "MipMapNearestLinear" || s == "MipMapLinearLinear") {
        out = AtlasFilter::Linear;
        return true;
    }
    return false;
}

}  // namespace

// Besides emptying the atlas this sets the defaults that hold when a header line is absent.
void Atlas::clear() {
    pageName_.clear();
    pageWidth_ = pageHeight_ = 0;
    format_ = "RGBA8888";
    filter_ = AtlasFilter::Linear;
    premultiplied_ = false;
    regions_.clear();
}

// A linear search. The pointer goes into regions_, so it is not valid after the next parse() or
// clear().
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (const AtlasRegion& r : regions_)
        if (r.name == name) return &r;
    return nullptr;
}

namespace {

// What the header lines set.
struct PageHeader {
    bool haveSize = false;
    int width = 0, height = 0;  // pixels
    std::string format;
    AtlasFilter filter = AtlasFilter::Linear;
    bool premultiplied = false;
};

// Which keys a region block has given so far.
struct RegionKeys {
    // Catches a repeated key. An offset is recorded here but has no flag below, because a region
    // may leave it out.
    std::set<std::string> seen;
    bool xy = false, size = false, orig = false;
};

// One "key: value" header line; "" when it is good, else what is wrong with it.
std::string readHeaderLine(const std::string& key, const std::string& value, PageHeader& header) {
    if (key == "size") {
        long w, h;
        if (!parsePair(value, w, h) || w <= 0 || h <= 0) return "bad page size \"" + value + "\"";
        header.width = int(w);
        header.height = int(h);
        header.haveSize = true;
    } else if (key == "format") {
        static const char* const kFormats[] = {"Alpha",  "Intensity", "LuminanceAlpha", "RGB565",
                                               "RGBA4444", "RGB888",  "RGBA8888"};
        bool known = false;
        for (const char* f : kFormats) known = known || value == f;
        if (!known) return "unknown format \"" + value + "\"";
        header.format = value;
    } else if (key == "filter") {
        const size_t comma = value.find(',');
        AtlasFilter minF, magF;
        if (comma == std::string::npos || !parseFilterName(trim(value.substr(0, comma)), minF) ||
            !parseFilterName(trim(value.substr(comma + 1)), magF))
            return "bad filter \"" + value + "\"";
        // Both filter names must be known, but only the second, for magnification, is kept.
        header.filter = magF;
    } else if (key == "repeat") {
        // The value is checked and then dropped; nothing in the header stores it.
        if (value != "none" && value != "x" && value != "y" && value != "xy") return "bad repeat \"" + value + "\"";
    } else if (key == "premultiplied") {
        if (value != "true" && value != "false") return "bad premultiplied \"" + value + "\"";
        header.premultiplied = value == "true";
    } else {
        return "unknown header \"" + key + "\"";
    }
    return "";
}

// One indented "key: value" line of a region block; "" when it is good, else what is wrong.
std::string readRegionLine(const std::string& line, AtlasRegion& region, RegionKeys& keys) {
    std::string key, value;
    if (!splitKeyValue(line, key, value)) return "expected \"key: value\"";
    if (!keys.seen.insert(key).second) return "repeated key \"" + key + "\"";
    if (key != "xy" && key != "size" && key != "orig" && key != "offset") return "unknown region key \"" + key + "\"";
    long a, b;
    if (!parsePair(value, a, b)) return "bad numbers \"" + value + "\" for " + key;
    if (key == "xy") {
        if (a < 0 || b < 0) return "negative xy";
        region.x = int(a);
        region.y = int(b);
        keys.xy = true;
    } else if (key == "size") {
        if (a <= 0 || b <= 0) return "region size must be positive";
        region.width = int(a);
        region.height = int(b);
        keys.size = true;
    } else if (key == "orig") {
        if (a <= 0 || b <= 0) return "orig size must be positive";
        region.originalWidth = int(a);
        region.originalHeight = int(b);
        keys.orig = true;
    } else {  // offset
        // A negative offset gets through here and is refused by finishRegion.
        region.offsetX = int(a);
        region.offsetY = int(b);
    }
    return "";
}

// Checks a region once its block ends (an absent orig is its size); "" when it fits the page.
std::string finishRegion(AtlasRegion& region, const RegionKeys& keys, int pageWidth, int pageHeight) {
    if (!keys.xy) return "region \"" + region.name + "\" has no xy";
    if (!keys.size) return "region \"" + region.name + "\" has no size";
    if (!keys.orig) {
        region.originalWidth = region.width;
        region.originalHeight = region.height;
    }
    const AtlasRegion& r = region;
    // parseInt bounds each number by kMaxPixels, so these sums reach 32768 at most and cannot
    // overflow an int.
    if (r.x + r.width > pageWidth || r.y + r.height > pageHeight) return "region \"" + r.name + "\" lies outside the page";
    // The packed rectangle must lie inside the original picture. Size 10, 10 with orig 16, 12 and
    // offset 3, 2 fits, since 13 is within 16 and 12 within 12; an offset of 3, 3 would reach 13
    // and fail.
    if (r.offsetX < 0 || r.offsetY < 0 || r.offsetX + r.width > r.originalWidth ||
        r.offsetY + r.height > r.originalHeight)
        return "region \"" + r.name + "\" does not fit its orig size at its offset";
    return "";
}

}  // namespace

bool Atlas::parse(const std::string& text, std::string* error) {
    clear();
    int lineNo = 0;
    // Captures lineNo by reference, so a caller can set it to regionLine first and have the error
    // name the line where the region began. It returns false so that callers can return its result
    // directly.
    auto fail = [&](const std::string& what) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
        clear();
        return false;
    };

    enum class Part { Page, Header, Regions } part = Part::Page;
    std::set<std::string> seenHeaders, seenRegions;
    PageHeader header;
    // The header starts from the defaults that clear() has set, because every good header line
    // copies all its fields back. Without this, a size line alone would replace the format with an
    // empty string.
    header.format = format_;
    header.filter = filter_;
    RegionKeys keys;
    // Points at the last element of regions_. Adding a region may move the elements, so the old
    // region is checked before emplace_back and the pointer is taken again after it.
    AtlasRegion* region = nullptr;
    int regionLine = 0;
    // The region being read is checked when the next one starts and at the end.
    auto regionProblem = [&]() -> std::string {
        return region ? finishRegion(*region, keys, header.width, header.height) : std::string();
    };

    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\0') != std::string::npos) return fail("NUL byte");
        if (isBlank(line)) {
            if (end == text.size()) break;
            continue;
        }
        const bool indented = line[0] == ' ' || line[0] == '\t';
        std::string key, value;

        if (part == Part::Page) {
            if (indented || line.find(':') != std::string::npos) return fail("expected the page image name");
            pageName_ = trim(line);
            // A line of nothing but control characters trims to nothing: that names no image.
            if (pageName_.empty()) return fail("expected the page image name");
            part = Part::Header;
        } else if (!indented && splitKeyValue(line, key, value)) {
            // An unindented line with a key before a colon is taken for a header wherever it
            // stands. A region name such as "a:b" therefore fails here after the first region, and
            // as an unknown header before it.
            if (part != Part::Header) return fail("header line \"" + key + "\" after the first region");
            if (!seenHeaders.insert(key).second) return fail("repeated header \"" + key + "\"");
            const std::string problem = readHeaderLine(key, value, header);
            if (!problem.empty()) return fail(problem);
            pageWidth_ = header.width;
            pageHeight_ = header.height;
            format_ = header.format;
            filter_ = header.filter;
            premultiplied_ = header.premultiplied;
        } else if (!indented) {
            // A new region block.
            if (!header.haveSize) return fail("the page has no size line");
            const std::string problem = regionProblem();
            if (!problem.empty()) {
                lineNo = regionLine;
                return fail(problem);
            }
            regionLine = lineNo;
            const std::string name = trim(line);
            // Unique names make the first match in findRegion the only one.
            if (!seenRegions.insert(name).second) return fail("repeated region \"" + name + "\"");
            part = Part::Regions;
            regions_.emplace_back();
            region = &regions_.back();
            region->name = name;
            keys = RegionKeys();
        } else {
            if (!region) return fail("indented line before the first region");
            const std::string problem = readRegionLine(line, *region, keys);
            if (!problem.empty()) return fail(problem);
        }
    }

    if (part == Part::Page) return fail("the atlas is empty");
    // Needed again for a text that ends before any region. A page with a size and no regions is
    // accepted.
    if (!header.haveSize) return fail("the page has no size line");
    // No further name line follows the last region to trigger its check, so it is made here.
    const std::string problem = regionProblem();
    if (!problem.empty()) {
        lineNo = regionLine;
        return fail(problem);
    }
    if (error) error->clear();
    return true;
}

}  // namespace kit
