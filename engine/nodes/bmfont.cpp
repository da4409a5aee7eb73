/*
 * Parses a text bitmap font description into a BMFont, one line at a time. splitLine() breaks a
 * line into a tag and key=value fields, and the reader for that tag checks the numbers through
 * intField() before storing them. Readers report trouble by filling a shared error string, which
 * the main loop tests after each line. Checks that need the whole file, such as the glyph count
 * and page bounds, run after the loop. A failed parse leaves *out as an empty BMFont.
 */
#include "nodes/bmfont.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace kit {

namespace {
// Bounds of a sane font: pictures up to 4096 pixels, code points up to U+10FFFF.
constexpr long kMaxPixels = 4096;
constexpr long kMaxCodePoint = 0x10FFFF;

struct Field {
    std::string key, value;
};

// Splits "tag k=v k="quoted value" ..." into its tag and fields; false on an unclosed quote.
bool splitLine(const std::string& line, std::string* tag, std::vector<Field>* fields) {
    size_t i = 0;
    const size_t n = line.size();
    // Carriage return counts as space because lines are cut at the newline alone, so files with
    // CRLF endings parse the same way.
    auto space = [&](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < n && space(line[i])) ++i;
    const size_t tagStart = i;
    while (i < n && !space(line[i])) ++i;
    *tag = line.substr(tagStart, i - tagStart);
    fields->clear();
    while (i < n) {
        while (i < n && space(line[i])) ++i;
        if (i >= n) break;
        const size_t keyStart = i;
        while (i < n && line[i] != '=' && !space(line[i])) ++i;
        // A key with no '=' is kept with an empty value, which intField() later rejects as a bad
        // number rather than treating as missing. For example, 'char id=65 x' gives id the value
        // 65 and x an empty one.
        Field f;
        f.key = line.substr(keyStart, i - keyStart);
        if (i < n && line[i] == '=') {
            ++i;
            if (i < n && line[i] == '"') {
                // The value runs to the very next quote and may hold spaces; there is no escape
                // for a quote inside it.
                const size_t close = line.find('"', i + 1);
                if (close == std::string::npos) return false;
                f.value = line.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const size_t valueStart = i;
                while (i < n && !space(line[i])) ++i;
                f.value = line.substr(valueStart, i - valueStart);
            }
        }
        fields->push_back(std::move(f));
    }
    return true;
}

// When a key is repeated on a line, the first one wins. The pointer refers into fields and lasts
// until the next line is split.
const std::string* find(const std::vector<Field>& fields, const char* key) {
    for (const Field& f : fields)
        if (f.key == key) return &f.value;
    return nullptr;
}

// An integer field in [lo, hi]; a missing field gives def when optional.
bool intField(const std::vector<Field>& fields, const char* key, long lo, long hi, bool required, long def,
              long* out, std::string* error) {
    const std::string* v = find(fields, key);
    if (!v) {
        if (required) {
            *error = std::string("missing ") + key;
            return false;
        }
        *out = def;
        return true;
    }
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(v->c_str(), &end, 10);
    // The whole value must be a number: '12px' stops at 'p' and fails. The empty case needs its
    // own test, because strtol then returns 0 with end already at the terminator.
    if (v->empty() || *end != '\0' || errno == ERANGE || value < lo || value > hi) {
        *error = std::string("bad ") + key + " '" + *v + "'";
        return false;
    }
    *out = value;
    return true;
}
}  // namespace

int BMFont::kerning(uint32_t first, uint32_t second) const {
    // The pair is ordered, with first in the high 32 bits and second in the low ones, so 65 then
    // 86 differs from 86 then 65. The cast must come before the shift, as a 32-bit value cannot be
    // shifted by 32. readKerning() builds the same key.
    auto it = kernings.find((static_cast<uint64_t>(first) << 32) | second);
    return it == kernings.end() ? 0 : it->second;
}

namespace {

// The "info" line: the face and its size.
void readInfo(const std::vector<Field>& fields, BMFont* out, std::string* err) {
    if (const std::string* face = find(fields, "face")) out->face = *face;
    long v;
    if (intField(fields, "size", -kMaxPixels, kMaxPixels, false, 0, &v, err)) out->size = static_cast<int>(v);
}

// The "common" line: line height, base line and the page size.
void readCommon(const std::vector<Field>& fields, BMFont* out, std::string* err, bool* haveCommon) {
    long lh, base, w, h, pages;
    // The chain stops at the first bad field, so err names that one and nothing is stored from a
    // partly valid line. A missing scaleW or scaleH becomes 0, which turns off the page bounds
    // check at the end of parsing. The page count is range-checked but not kept.
    if (intField(fields, "lineHeight", 1, kMaxPixels, true, 0, &lh, err) &&
        intField(fields, "base", -kMaxPixels, kMaxPixels, false, 0, &base, err) &&
        intField(fields, "scaleW", 0, kMaxPixels, false, 0, &w, err) &&
        intField(fields, "scaleH", 0, kMaxPixels, false, 0, &h, err) &&
        intField(fields, "pages", 0, 1024, false, 1, &pages, err)) {
        out->lineHeight = static_cast<int>(lh);
        out->base = static_cast<int>(base);
        out->scaleW = static_cast<int>(w);
        out->scaleH = static_cast<int>(h);
        *haveCommon = true;
    }
}

// A "page" line; only page 0 is used.
void readPage(const std::vector<Field>& fields, BMFont* out, std::string* err, bool* havePage) {
    long id;
    const std::string* file = find(fields, "file");
    if (intField(fields, "id", 0, 1024, true, 0, &id, err)) {
        // The file name is required on every page line, including those of pages that are then
        // ignored.
        if (!file || file->empty()) {
            *err = "page without file";
        } else if (id == 0) {
            out->pageFile = *file;
            *havePage = true;
        }
    }
}

// A "char" line: one glyph of page 0.
void readChar(const std::vector<Field>& fields, BMFont* out, std::string* err) {
    long id, x, y, w, h, xo, yo, xa, page;
    if (intField(fields, "id", 0, kMaxCodePoint, true, 0, &id, err) &&
        intField(fields, "x", 0, kMaxPixels, true, 0, &x, err) &&
        intField(fields, "y", 0, kMaxPixels, true, 0, &y, err) &&
        intField(fields, "width", 0, kMaxPixels, true, 0, &w, err) &&
        intField(fields, "height", 0, kMaxPixels, true, 0, &h, err) &&
        intField(fields, "xoffset", -kMaxPixels, kMaxPixels, false, 0, &xo, err) &&
        intField(fields, "yoffset", -kMaxPixels, kMaxPixels, false, 0, &yo, err) &&
        intField(fields, "xadvance", -kMaxPixels, kMaxPixels, false, 0, &xa, err) &&
        intField(fields, "page", 0, 1024, false, 0, &page, err)) {
        // Each field can be in range while the sum is not: x=4000 with width=200 passes the field
        // checks but ends at 4200, beyond 4096.
        if (x + w > kMaxPixels || y + h > kMaxPixels) {
            *err = "glyph rectangle out of range";
        } else if (page == 0) {
            BMFontGlyph g;
            g.rect = Rect(float(x), float(y), float(w), float(h));
            g.xOffset = static_cast<int>(xo);
            g.yOffset = static_cast<int>(yo);
            g.xAdvance = static_cast<int>(xa);
            // A second line with the same id replaces the earlier glyph.
            out->glyphs[static_cast<uint32_t>(id)] = g;
        }
    }
}

// A "kerning" line: the advance between two characters.
void readKerning(const std::vector<Field>& fields, BMFont* out, std::string* err) {
    long first, second, amount;
    if (intField(fields, "first", 0, kMaxCodePoint, true, 0, &first, err) &&
        intField(fields, "second", 0, kMaxCodePoint, true, 0, &second, err) &&
        intField(fields, "amount", -kMaxPixels, kMaxPixels, true, 0, &amount, err))
        out->kernings[(static_cast<uint64_t>(first) << 32) | static_cast<uint64_t>(second)] =
            static_cast<int>(amount);
}

}  // namespace

bool parseBMFont(const char* data, size_t size, BMFont* out, std::string* error) {
    *out = BMFont();
    std::string err;
    bool haveCommon = false, havePage = false;
    long charsCount = -1, charLines = 0;  // what the "chars" line announces, and what came
    std::string tag;
    std::vector<Field> fields;
    size_t pos = 0, lineNo = 0;
    // Copied by length, so data needs no terminator.
    const std::string text(data, size);
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        // The last line may lack a newline; pos then becomes size + 1 and the loop ends.
        if (eol == std::string::npos) eol = text.size();
        const std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        // Numbers are read through c_str(), which would stop at a NUL and hide whatever follows
        // it, so such a line is refused up front.
        if (line.find('\0') != std::string::npos) {
            err = "NUL byte";
        } else if (!splitLine(line, &tag, &fields)) {
            err = "unclosed quote";
        } else if (tag == "info") {
            readInfo(fields, out, &err);
        } else if (tag == "common") {
            readCommon(fields, out, &err, &haveCommon);
        } else if (tag == "page") {
            readPage(fields, out, &err, &havePage);
        } else if (tag == "char") {
            readChar(fields, out, &err);
            // Counts lines rather than stored glyphs, so repeated ids and glyphs of other pages
            // still match the announced count.
            ++charLines;
        } else if (tag == "kerning") {
            readKerning(fields, out, &err);
        } else if (tag == "chars") {
            // Without a count the value stays -1, and the comparison after the loop is skipped.
            intField(fields, "count", 0, 1 << 20, false, -1, &charsCount, &err);
        }
        // "kernings" and unknown tags carry nothing we need.
        if (!err.empty()) {
            // Lines are numbered from 1. The caller may pass a null error if it needs just the
            // result.
            if (error) *error = "line " + std::to_string(lineNo) + ": " + err;
            *out = BMFont();
            return false;
        }
    }
    if (!haveCommon || !havePage) {
        if (error) *error = !haveCommon ? "no common line" : "no page 0";
        *out = BMFont();
        return false;
    }
    // A file cut after its header still parses; the announced count tells it apart.
    if (charsCount >= 0 && charLines != charsCount) {
        if (error) *error = std::to_string(charLines) + " char lines where the chars line announces " + std::to_string(charsCount) + " (cut?)";
        *out = BMFont();
        return false;
    }
    // Done after the loop because char lines may come before the common line that gives the page
    // size. Touching the edge is allowed: on a page 256 wide, x=246 with width=10 fits, while
    // x=250 reaches 260 and fails the whole font.
    if (out->scaleW > 0 && out->scaleH > 0) {
        for (const auto& kv : out->glyphs) {
            const Rect& r = kv.second.rect;
            if (r.getMaxX() > out->scaleW || r.getMaxY() > out->scaleH) {
                if (error) *error = "glyph " + std::to_string(kv.first) + " outside the page";
                *out = BMFont();
                return false;
            }
        }
    }
    return true;
}

}  // namespace kit
