#pragma once
// Reads a skeleton JSON file (hd pixels, y up):
//   bones       array, parents first: {name, parent?, x, y, rotation, scaleX, scaleY}
//   slots       array in drawing order: {name, bone, attachment?, color? "rrggbbaa"}
//   skins       {default: {slot: {attachment: {x, y, rotation, scaleX, scaleY, width, height}}}}
//   animations  {name: {bones: {bone: {rotate: [{time, angle}], translate: [{time, x, y}],
//                 scale: [{time, x, y}]}}, slots: {slot: {attachment: [{time, name|null}],
//                 color: [{time, color}]}}}}; a key may carry "curve": "stepped" (or "linear")
// "bones" and "slots" are required; "skins" and "animations" may be left out. Every field
// listed without "?" is required. Numbers must be finite and at most 1e6 in magnitude; key times
// must not be negative or go back. Unknown bone, slot, attachment or region names, a parent
// cycle, a bone listed before its parent, repeated names and unknown timeline kinds are errors.
// Members not named here (such as a bone's length) are ignored.

#include "skeleton/atlas.h"
#include "skeleton/skeleton_data.h"

#include <memory>
#include <string>

namespace kit {

class SkeletonJson {
public:
    /// Reads json with positions multiplied by scale (points per file pixel). When atlas is given
    /// every attachment must name one of its regions and gets its corners and texture
    /// coordinates; without it only the untrimmed corners are set. Returns null and sets error
    /// (a path to the fault and what is wrong) on any fault; never throws.
    static std::unique_ptr<SkeletonData> read(const std::string& json, float scale,
                                              const std::shared_ptr<const Atlas>& atlas,
                                              std::string* error = nullptr);
};

}  // namespace kit
