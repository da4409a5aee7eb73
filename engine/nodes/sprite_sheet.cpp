/*
 * Turns a property list into a checked SpriteSheet. parseSpriteSheet parses the text and hands the
 * root dictionary to readSpriteSheet, which reads the metadata first and then passes the entries
 * of the frames dictionary to readFrame. A missing root or frames dictionary fails the whole
 * sheet, while a bad frame only adds a line to skipped. The result holds its own strings and
 * numbers, so it outlives the parsed dictionary.
 */
#include "nodes/sprite_sheet.h"

#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "base/value.h"
#include "platform/plist.h"

#include <cmath>

namespace kit {

namespace {
// Pictures are at most 2048 pixels a side; anything beyond a generous bound is corrupt.
constexpr float kMaxPixels = 16384.f;

// Both bounds are inclusive; infinities and NaN fail.
bool finiteIn(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// The result points into the String held by the dictionary, so it is good only as long as that
// String lives. Null stands for an absent key or a value of another type.
const std::string* stringFor(const Dictionary* d, const char* key) {
    const auto* s = d->objectForKeyAs<String>(key);
    return s ? &s->getString() : nullptr;
}

// Writes to out only after all checks have passed; a failure leaves it as it was and puts the
// reason in why.
bool readFrame(const std::string& name, const Dictionary* d, const Size& textureSize, SpriteSheetFrame* out,
               std::string* why) {
    const std::string* frame = stringFor(d, "frame");
    Rect rect;
    if (!frame || !plist::parseRect(*frame, &rect)) {
        *why = "no readable frame rectangle";
        return false;
    }
    if (!finiteIn(rect.origin.x, 0.f, kMaxPixels) || !finiteIn(rect.origin.y, 0.f, kMaxPixels) ||
        !finiteIn(rect.size.width, 0.f, kMaxPixels) || !finiteIn(rect.size.height, 0.f, kMaxPixels)) {
        *why = "frame rectangle out of range";
        return false;
    }
    // Without a metadata size there is nothing to compare with and the test is passed over. On a
    // 512 x 512 texture, a frame at x 500 that is 20 wide reaches 520 and is refused.
    if (textureSize.width > 0.f &&
        (rect.getMaxX() > textureSize.width || rect.getMaxY() > textureSize.height)) {
        *why = "frame rectangle outside the texture";
        return false;
    }
    if (const auto* rotated = d->objectForKeyAs<Bool>("rotated"); rotated && rotated->getValue()) {
        *why = "rotated frames are not supported";
        return false;
    }
    Vec2 offset;
    if (const std::string* s = stringFor(d, "offset")) {
        if (!plist::parsePoint(*s, &offset) || !finiteIn(offset.x, -kMaxPixels, kMaxPixels) ||
            !finiteIn(offset.y, -kMaxPixels, kMaxPixels)) {
            *why = "bad offset";
            return false;
        }
    }
    // Without a sourceSize the frame counts as untrimmed.
    Size source = rect.size;
    if (const std::string* s = stringFor(d, "sourceSize")) {
        if (!plist::parseSize(*s, &source) || !finiteIn(source.width, 0.f, kMaxPixels) ||
            !finiteIn(source.height, 0.f, kMaxPixels)) {
            *why = "bad source size";
            return false;
        }
    }
    // Trimming can only shrink a picture: a 40 x 40 frame fits a 64 x 64 source but not a 64 x 30
    // one.
    if (source.width < rect.size.width || source.height < rect.size.height) {
        *why = "source size smaller than the frame";
        return false;
    }
    out->name = name;
    out->rect = rect;
    out->offset = offset;
    out->sourceSize = source;
    return true;
}
}  // namespace

bool readSpriteSheet(const Dictionary* root, SpriteSheet* out, std::string* error) {
    *out = SpriteSheet();
    if (!root) {
        if (error) *error = "not a property list";
        return false;
    }
    const auto* frames = root->objectForKeyAs<Dictionary>("frames");
    if (!frames) {
        if (error) *error = "no frames dictionary";
        return false;
    }
    // Has to come before the frame loop, because readFrame compares rectangles with textureSize. A
    // size that is malformed or out of range is ignored and does not fail the sheet.
    if (const auto* meta = root->objectForKeyAs<Dictionary>("metadata")) {
        if (const std::string* s = stringFor(meta, "textureFileName")) out->textureFileName = *s;
        Size size;
        if (const std::string* s = stringFor(meta, "size");
            s && plist::parseSize(*s, &size) && finiteIn(size.width, 1.f, kMaxPixels) &&
            finiteIn(size.height, 1.f, kMaxPixels))
            out->textureSize = size;
    }
    for (const auto& kv : frames->items()) {
        const auto* d = dynamic_cast<const Dictionary*>(kv.second);
        SpriteSheetFrame f;
        // Stands as the reason when the cast fails; readFrame overwrites it with its own.
        std::string why = "not a dictionary";
        if (d && !kv.first.empty() && readFrame(kv.first, d, out->textureSize, &f, &why))
            out->frames.push_back(std::move(f));
        else
            out->skipped.push_back(kv.first + ": " + why);
    }
    return true;
}

bool parseSpriteSheet(const char* data, size_t size, SpriteSheet* out, std::string* error) {
    AutoreleasePool pool;  // the dictionary lives only for the read
    std::string err;
    Dictionary* root = plist::parseDictionary(data, size, &err);
    if (!root) {
        *out = SpriteSheet();
        if (error) *error = err.empty() ? "not a property list" : err;
        return false;
    }
    return readSpriteSheet(root, out, error);
}

}  // namespace kit
