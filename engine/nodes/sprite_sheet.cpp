/*
 * Turns a property list into a SpriteSheet and range-checks its rectangles, offsets and sizes on
 * the way. parseSpriteSheet parses the text and passes the dictionary to readSpriteSheet, which
 * reads the metadata first, because the texture size found there limits the frames, and then the
 * frames through readFrame, readPieces and readRect. A bad frame is listed in skipped with its
 * reason while the others still load. The read as a whole fails only if the text is no property
 * list or has no frames dictionary.
 */
#include "nodes/sprite_sheet.h"

#include "base/array.h"
#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "base/value.h"
#include "platform/plist.h"

#include <cmath>

namespace kit {

namespace {
// Pictures are at most 2048 pixels a side; anything beyond a generous bound is corrupt.
constexpr float kMaxPixels = 16384.f;

// Both bounds are included; NaN and infinities are refused.
bool finiteIn(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// The result points into the dictionary's own String, so it must not be used after the dictionary
// is gone.
const std::string* stringFor(const Dictionary* d, const char* key) {
    const auto* s = d->objectForKeyAs<String>(key);
    return s ? &s->getString() : nullptr;
}

// A rectangle of the texture and the offset that places it in its picture.
bool readRect(const Dictionary* d, const Size& textureSize, SpriteSheetPiece* out, std::string* why) {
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
    // A width of 0 means the metadata gave no usable size, and this test is left out. In a texture
    // 512 wide, a rectangle at x 500 with width 20 ends at 520 and is refused.
    if (textureSize.width > 0.f &&
        (rect.getMaxX() > textureSize.width || rect.getMaxY() > textureSize.height)) {
        *why = "frame rectangle outside the texture";
        return false;
    }
    // The offset is optional, but one that is present must be readable and in range.
    Vec2 offset;
    if (const std::string* s = stringFor(d, "offset")) {
        if (!plist::parsePoint(*s, &offset) || !finiteIn(offset.x, -kMaxPixels, kMaxPixels) ||
            !finiteIn(offset.y, -kMaxPixels, kMaxPixels)) {
            *why = "bad offset";
            return false;
        }
    }
    // Written only after all checks, so a refused rectangle leaves out untouched.
    out->rect = rect;
    out->offset = offset;
    return true;
}

// Whether a piece placed by its offset lies inside a picture of size source.
bool insidePicture(const SpriteSheetPiece& p, const Size& source) {
    // Absorbs float rounding in the halves and sums below, so a piece exactly on the edge is
    // accepted.
    constexpr float kSlack = 1e-3f;
    // The offset runs from centre to centre, so an unshifted piece has half the spare width on its
    // left. For a picture 100 wide and a piece 40 wide, offset -30 gives 30 - 30 = 0, just inside;
    // -31 gives -1 and is refused.
    const float left = (source.width - p.rect.size.width) * 0.5f + p.offset.x;
    const float bottom = (source.height - p.rect.size.height) * 0.5f + p.offset.y;
    return left >= -kSlack && bottom >= -kSlack && left + p.rect.size.width <= source.width + kSlack &&
           bottom + p.rect.size.height <= source.height + kSlack;
}

// Needs out->sourceSize to be set already, since pieces are checked against it. On failure, out
// may hold the pieces read so far; readSpriteSheet then drops the whole frame.
bool readPieces(const Array* pieces, const Size& textureSize, SpriteSheetFrame* out, std::string* why) {
    if (pieces->count() == 0 || pieces->count() > kMaxFramePieces) {
        *why = pieces->count() == 0 ? "no pieces" : "too many pieces";
        return false;
    }
    for (size_t i = 0; i < pieces->count(); ++i) {
        const auto* d = dynamic_cast<const Dictionary*>(pieces->objectAtIndex(i));
        SpriteSheetPiece piece;
        if (!d) {
            *why = "piece " + std::to_string(i) + ": not a dictionary";
            return false;
        }
        if (!readRect(d, textureSize, &piece, why)) {
            *why = "piece " + std::to_string(i) + ": " + *why;
            return false;
        }
        if (!insidePicture(piece, out->sourceSize)) {
            *why = "piece " + std::to_string(i) + " lies outside the picture";
            return false;
        }
        out->pieces.push_back(piece);
    }
    return true;
}

bool readFrame(const std::string& name, const Dictionary* d, const Size& textureSize, SpriteSheetFrame* out,
               std::string* why) {
    if (const auto* rotated = d->objectForKeyAs<Bool>("rotated"); rotated && rotated->getValue()) {
        *why = "rotated frames are not supported";
        return false;
    }
    Size source;
    // A missing source size is allowed for a plain frame, but a bad one refuses the frame.
    const std::string* sourceText = stringFor(d, "sourceSize");
    if (sourceText && (!plist::parseSize(*sourceText, &source) || !finiteIn(source.width, 0.f, kMaxPixels) ||
                       !finiteIn(source.height, 0.f, kMaxPixels))) {
        *why = "bad source size";
        return false;
    }
    out->name = name;
    if (const Ref* piecesValue = d->objectForKey("pieces")) {
        const auto* pieces = dynamic_cast<const Array*>(piecesValue);
        if (!pieces) {
            *why = "pieces is not an array";
            return false;
        }
        // With both forms present it would be unclear which one places the picture.
        if (d->objectForKey("frame") || d->objectForKey("offset")) {
            *why = "both pieces and a frame rectangle of its own";
            return false;
        }
        // Pieces may cover only part of the picture, so its size cannot be worked out from them.
        if (!sourceText) {
            *why = "pieces without a source size";
            return false;
        }
        out->sourceSize = source;
        if (!readPieces(pieces, textureSize, out, why)) return false;
        // The first piece stands in for the frame's own rectangle, as in
        // SpriteFrame::createWithPieces. front() is valid because readPieces refuses an empty
        // array.
        out->rect = out->pieces.front().rect;
        out->offset = out->pieces.front().offset;
        return true;
    }
    SpriteSheetPiece whole;
    if (!readRect(d, textureSize, &whole, why)) return false;
    // Without a source size the frame counts as untrimmed.
    if (!sourceText) source = whole.rect.size;
    // Trimming can only shrink a picture: a 60x70 rectangle in a 64x64 source is refused because
    // 64 < 70.
    if (source.width < whole.rect.size.width || source.height < whole.rect.size.height) {
        *why = "source size smaller than the frame";
        return false;
    }
    out->rect = whole.rect;
    out->offset = whole.offset;
    out->sourceSize = source;
    return true;
}
}  // namespace

// out is reset before anything is read, so a failed read leaves no frames of an earlier sheet in
// it. error may be null.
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
    if (const auto* meta = root->objectForKeyAs<Dictionary>("metadata")) {
        if (const std::string* s = stringFor(meta, "textureFileName")) out->textureFileName = *s;
        // A missing or bad size is not an error: textureSize keeps its default.
        Size size;
        if (const std::string* s = stringFor(meta, "size");
            s && plist::parseSize(*s, &size) && finiteIn(size.width, 1.f, kMaxPixels) &&
            finiteIn(size.height, 1.f, kMaxPixels))
            out->textureSize = size;
        if (const auto* pma = meta->objectForKeyAs<Bool>("premultipliedAlpha")) out->premultipliedAlpha = pma->getValue();
    }
    for (const auto& kv : frames->items()) {
        const auto* d = dynamic_cast<const Dictionary*>(kv.second);
        SpriteSheetFrame f;
        // This reason stands unless readFrame puts its own in place.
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
    // Names and numbers are copied into out, so nothing there depends on the dictionary once the
    // pool releases it.
    return readSpriteSheet(root, out, error);
}

}  // namespace kit
