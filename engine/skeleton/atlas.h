#pragma once
// The text atlas beside a skeleton: one page image and the named rectangles cut from it.
//
//   game_enemy.png              the page image, relative to the atlas file's folder
//   size: 256, 128              page size in pixels (required)
//   format: RGBA8888            optional header lines: format, filter (min, mag), repeat,
//   filter: Linear, Linear
//   repeat: none
//   premultiplied: true         optional: the page stores colours multiplied by alpha already
//                               (default false: straight colours, premultiplied when uploaded)
//   body                        a region: its name on a line of its own,
//     xy: 2, 2                  then indented keys: top-left corner in the page (pixels, y down),
//     size: 60, 40              the packed (trimmed) size,
//     orig: 64, 48              the untrimmed size (default: size),
//     offset: 2, 4              where the packed rectangle sits in the untrimmed one, measured
//                               from its bottom-left corner with y up (default: 0, 0)
//
// Blank lines are skipped and CR LF line ends are accepted. Anything else is a bad line: the
// reader stops and reports its number, so a broken file is rejected rather than half drawn.

#include <cstddef>
#include <string>
#include <vector>

namespace kit {

/// One named rectangle of the page, in page pixels.
struct AtlasRegion {
    std::string name;         ///< the attachment name skeletons refer to
    int x = 0, y = 0;         ///< top-left corner in the page (pixels, y down)
    int width = 0;            ///< packed width (pixels)
    int height = 0;           ///< packed height (pixels)
    int originalWidth = 0;    ///< untrimmed width (pixels)
    int originalHeight = 0;   ///< untrimmed height (pixels)
    int offsetX = 0;          ///< left edge of the packed rectangle inside the untrimmed one (pixels)
    int offsetY = 0;          ///< bottom edge of the packed rectangle inside the untrimmed one (pixels, y up)
};

/// Sampling of the page; only the magnification filter maps onto our textures.
enum class AtlasFilter { Linear, Nearest };

class Atlas {
public:
    /// Reads an atlas text. On failure returns false, leaves the atlas empty and, if error is
    /// given, sets it to "line N: what is wrong".
    bool parse(const std::string& text, std::string* error = nullptr);

    /// The page image name as written on the first line.
    const std::string& getPageName() const { return pageName_; }
    /// Page width in pixels (the size header).
    int getPageWidth() const { return pageWidth_; }
    /// Page height in pixels (the size header).
    int getPageHeight() const { return pageHeight_; }
    /// The format header ("RGBA8888" when absent).
    const std::string& getFormat() const { return format_; }
    /// The magnification filter of the filter header (Linear when absent).
    AtlasFilter getFilter() const { return filter_; }
    /// Whether the page stores its colours multiplied by alpha (the premultiplied header).
    bool isPremultiplied() const { return premultiplied_; }

    /// Every region in file order.
    const std::vector<AtlasRegion>& getRegions() const { return regions_; }
    /// The region of a name, or null.
    const AtlasRegion* findRegion(const std::string& name) const;

private:
    void clear();

    std::string pageName_;
    int pageWidth_ = 0, pageHeight_ = 0;
    std::string format_ = "RGBA8888";
    AtlasFilter filter_ = AtlasFilter::Linear;
    bool premultiplied_ = false;
    std::vector<AtlasRegion> regions_;
};

}  // namespace kit
