/*
 * Turns the JSON text of a skeleton into a SkeletonData, or into a single error text that says
 * where the problem is. After parsing, read takes the sections in a fixed order (bones, slots,
 * default skin, setup attachments, animations), because later ones look up names that earlier ones
 * stored. Reader holds the first error, and the functions below pass a failure straight up by
 * returning false. Positions and sizes are multiplied by the load scale as they are read, while
 * angles, scale factors and times stay as written.
 */
#include "skeleton/skeleton_json.h"

#include "base/json.h"

#include <cmath>
#include <map>

namespace kit {

namespace {

// Large enough for any pose, small enough that no transform of the values overflows a float.
constexpr double kMaxMagnitude = 1e6;

using Object = picojson::object;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Typed access to JSON values. The pointers it returns refer into the parsed tree, so the tree
// must outlive them; read keeps its root for as long as they are used.
class Reader {
public:
    std::string error;

    // Returns false in every case, so a caller can record the error and leave in one statement.
    // Only the first message is kept: fail("bones", "no bones") gives "bones: no bones".
    bool fail(const std::string& path, const std::string& what) {
        if (error.empty()) error = path + ": " + what;
        return false;
    }

    const Object* asObject(const picojson::value& v, const std::string& path) {
        if (!v.is<Object>()) {
            fail(path, "not an object");
            return nullptr;
        }
        return &v.get<Object>();
    }

    const picojson::array* asArray(const picojson::value& v, const std::string& path) {
        if (!v.is<picojson::array>()) {
            fail(path, "not an array");
            return nullptr;
        }
        return &v.get<picojson::array>();
    }

    // Null means that the member is absent, which is not an error by itself; the caller decides. A
    // member whose value is JSON null is present and gives a pointer.
    const picojson::value* member(const Object& o, const std::string& key) {
        auto it = o.find(key);
        return it == o.end() ? nullptr : &it->second;
    }

    // A missing member is reported at the object's path, a bad value at the member's own path. On
    // failure out keeps its old value.
    bool number(const Object& o, const std::string& key, const std::string& path, float& out) {
        const picojson::value* v = member(o, key);
        if (!v) return fail(path, "missing " + quoted(key));
        return numberValue(*v, path + "." + key, out);
    }

    bool numberValue(const picojson::value& v, const std::string& path, float& out) {
        if (!v.is<double>()) return fail(path, "not a number");
        const double d = v.get<double>();
        // The limits themselves pass. The test is on the number as written in the file, before the
        // load scale is applied.
        if (!std::isfinite(d) || std::fabs(d) > kMaxMagnitude) return fail(path, "number out of range");
        out = float(d);
        return true;
    }

    bool string(const Object& o, const std::string& key, const std::string& path, std::string& out) {
        const picojson::value* v = member(o, key);
        if (!v) return fail(path, "missing " + quoted(key));
        if (!v->is<std::string>()) return fail(path + "." + key, "not a string");
        out = v->get<std::string>();
        return true;
    }

    // An optional "rrggbbaa" member; white when absent.
    bool color(const Object& o, const std::string& key, const std::string& path, Color4F& out,
               bool required) {
        const picojson::value* v = member(o, key);
        if (!v) {
            if (required) return fail(path, "missing " + quoted(key));
            out = Color4F();
            return true;
        }
        if (!v->is<std::string>()) return fail(path + "." + key, "not a colour string");
        const std::string& s = v->get<std::string>();
        // The length must be known before the digits are indexed below.
        if (s.size() != 8) return fail(path + "." + key, "colour must be \"rrggbbaa\"");
        float c[4];
        for (int i = 0; i < 4; ++i) {
            int byte = 0;
            // Two digits per channel, the high one first: "80" gives 8 * 16 + 0 = 128, stored as
            // 128 / 255, about 0.502.
            for (int j = 0; j < 2; ++j) {
                const char h = s[size_t(i * 2 + j)];
                int d;
                if (h >= '0' && h <= '9') d = h - '0';
                else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
                else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
                else return fail(path + "." + key, "colour must be \"rrggbbaa\"");
                byte = byte * 16 + d;
            }
            c[i] = byte / 255.f;
        }
        out = Color4F(c[0], c[1], c[2], c[3]);
        return true;
    }

    // An absent curve means linear. Any other string or type, such as an array of numbers, is
    // refused rather than played as linear.
    bool curve(const Object& key, const std::string& path, CurveType& out) {
        out = CurveType::Linear;
        const picojson::value* v = member(key, "curve");
        if (!v) return true;
        if (v->is<std::string>()) {
            const std::string& s = v->get<std::string>();
            if (s == "stepped") {
                out = CurveType::Stepped;
                return true;
            }
            if (s == "linear") return true;
        }
        return fail(path + ".curve", "must be \"stepped\" or \"linear\"");
    }

    // Every key's time: present, in range, not negative, not before the previous key.
    bool keyTime(const Object& key, const std::string& path, float previous, float& out) {
        if (!number(key, "time", path, out)) return false;
        // Tested apart from the order so that the message fits: readKeys starts with a previous
        // time of 0, so a first key at -1 would otherwise be reported as out of order.
        if (out < 0.f) return fail(path + ".time", "negative time");
        // Equal times pass, which allows a jump in value at one moment; locate then uses the later
        // key.
        if (out < previous) return fail(path + ".time", "keys out of time order");
        return true;
    }
};

// Works in passes: it stores the bones with their parents' names set aside, turns the names into
// indices, looks for cycles and last checks the order. A cycle always breaks the order rule too,
// so it has to be looked for first to be reported as a cycle.
bool readBones(Reader& r, const Object& root, SkeletonData& data, float scale) {
    const picojson::value* v = r.member(root, "bones");
    if (!v) return r.fail("skeleton", "missing \"bones\"");
    const picojson::array* bones = r.asArray(*v, "bones");
    if (!bones) return false;
    if (bones->empty()) return r.fail("bones", "no bones");

    std::map<std::string, int> index;
    // Parent names by bone index. An empty string marks a root, so an empty name in the file is
    // refused below instead of silently making the bone a root.
    std::vector<std::string> parentNames(bones->size());
    for (size_t i = 0; i < bones->size(); ++i) {
        std::string path = "bones[" + std::to_string(i) + "]";
        const Object* o = r.asObject((*bones)[i], path);
        if (!o) return false;
        BoneData b;
        if (!r.string(*o, "name", path, b.name)) return false;
        path += " (" + b.name + ")";
        // emplace leaves the map unchanged when the name is taken and reports that in second.
        // Names must be unique because parents, slots and animations refer to bones by name.
        if (!index.emplace(b.name, int(i)).second) return r.fail(path, "repeated bone name");
        if (const picojson::value* p = r.member(*o, "parent")) {
            if (!p->is<std::string>()) return r.fail(path + ".parent", "not a string");
            parentNames[i] = p->get<std::string>();
            if (parentNames[i].empty()) return r.fail(path + ".parent", "empty name");
        }
        if (!r.number(*o, "x", path, b.x) || !r.number(*o, "y", path, b.y) ||
            !r.number(*o, "rotation", path, b.rotation) || !r.number(*o, "scaleX", path, b.scaleX) ||
            !r.number(*o, "scaleY", path, b.scaleY))
            return false;
        // Only the position is a length. Rotation and the scale factors do not depend on the load
        // scale.
        b.x *= scale;
        b.y *= scale;
        data.bones.push_back(std::move(b));
    }

    // Parents are named; resolve them now every name is known.
    for (size_t i = 0; i < data.bones.size(); ++i) {
        if (parentNames[i].empty()) continue;
        const std::string path = "bones[" + std::to_string(i) + "] (" + data.bones[i].name + ").parent";
        auto it = index.find(parentNames[i]);
        if (it == index.end()) return r.fail(path, "unknown bone " + quoted(parentNames[i]));
        data.bones[i].parent = it->second;
    }
    // A cycle first, wherever it is: walking up from one of its bones comes back to it.
    for (size_t i = 0; i < data.bones.size(); ++i) {
        int at = data.bones[i].parent;
        // The walk ends at a root (-1), back at bone i, or after as many steps as there are bones.
        // The step limit is for a bone that hangs below a cycle without being on it: its walk
        // would circle for ever and never meet i. The cycle itself is found when i is one of its
        // own bones.
        for (size_t steps = 0; at >= 0 && at != int(i) && steps < data.bones.size(); ++steps)
            at = data.bones[size_t(at)].parent;
        if (at != int(i)) continue;
        std::string chain = data.bones[i].name;
        // at equals i here, so the loop goes round the cycle once and ends on the starting name.
        // If a and b are each other's parents the chain reads "a -> b -> a"; a bone that is its
        // own parent gives "a -> a".
        do {
            at = data.bones[size_t(at)].parent;
            chain += " -> " + data.bones[size_t(at)].name;
        } while (at != int(i));
        return r.fail("bones[" + std::to_string(i) + "] (" + data.bones[i].name + ").parent",
                      "parent cycle " + chain);
    }
    // World transforms are computed in file order, so parents must come first.
    for (size_t i = 0; i < data.bones.size(); ++i) {
        const int parent = data.bones[i].parent;
        // Roots hold -1 and pass. A bone 1 whose parent is bone 3 is refused, since 3 >= 1.
        if (parent >= int(i))
            return r.fail("bones[" + std::to_string(i) + "] (" + data.bones[i].name + ").parent",
                          "bone comes before its parent " + quoted(data.bones[size_t(parent)].name));
    }
    return true;
}

// The setup attachments can't be resolved yet because readSkins fills the slots' attachment lists
// later. Their names go into setupNames, which stays in step with data.slots, and read resolves
// them afterwards.
bool readSlots(Reader& r, const Object& root, SkeletonData& data, std::vector<std::string>& setupNames) {
    const picojson::value* v = r.member(root, "slots");
    if (!v) return r.fail("skeleton", "missing \"slots\"");
    const picojson::array* slots = r.asArray(*v, "slots");
    if (!slots) return false;
    for (size_t i = 0; i < slots->size(); ++i) {
        std::string path = "slots[" + std::to_string(i) + "]";
        const Object* o = r.asObject((*slots)[i], path);
        if (!o) return false;
        SlotData s;
        if (!r.string(*o, "name", path, s.name)) return false;
        path += " (" + s.name + ")";
        // The slot is added only at the end of the loop, so this search sees just the slots before
        // it.
        if (data.findSlot(s.name) >= 0) return r.fail(path, "repeated slot name");
        std::string boneName;
        if (!r.string(*o, "bone", path, boneName)) return false;
        s.bone = data.findBone(boneName);
        if (s.bone < 0) return r.fail(path + ".bone", "unknown bone " + quoted(boneName));
        std::string attachment;
        // An absent member, a null and an empty string all leave the name empty, which means that
        // the slot shows nothing in the setup pose.
        if (const picojson::value* a = r.member(*o, "attachment")) {
            if (a->is<std::string>()) attachment = a->get<std::string>();
            else if (!a->is<picojson::null>()) return r.fail(path + ".attachment", "not a string");
        }
        if (!r.color(*o, "color", path, s.color, false)) return false;
        // Both lists must grow together, as read uses one index for the two.
        setupNames.push_back(attachment);
        data.slots.push_back(std::move(s));
    }
    return true;
}

// Corners and texture coordinates of an attachment; the packed picture sits inside the untrimmed
// rectangle where the atlas offset puts it.
void placeAttachment(RegionAttachment& a, const AtlasRegion* region, const Atlas* atlas) {
    // Starts with the whole untrimmed rectangle centred on the origin. Without a region it stays
    // that way and the texture coordinates keep their zeros.
    float left = -a.width * 0.5f, bottom = -a.height * 0.5f;
    float right = -left, top = -bottom;
    if (region) {
        // Points per atlas pixel. A width of 32 points for a picture originally 64 pixels wide
        // gives 0.5; if its packed part is 40 pixels wide at offset 10, it runs from -16 + 5 = -11
        // to -11 + 20 = 9.
        const float sx = a.width / float(region->originalWidth);
        const float sy = a.height / float(region->originalHeight);
        left += float(region->offsetX) * sx;
        bottom += float(region->offsetY) * sy;
        right = left + float(region->width) * sx;
        top = bottom + float(region->height) * sy;
        const float pw = float(atlas->getPageWidth()), ph = float(atlas->getPageHeight());
        // Pixels become fractions of the page: x 16 and width 32 on a page 128 wide give u0 =
        // 0.125 and u1 = 0.375. v counts down from the top of the page while the corners have y
        // up, so v0 belongs to the top edge.
        a.u0 = float(region->x) / pw;
        a.v0 = float(region->y) / ph;
        a.u1 = float(region->x + region->width) / pw;
        a.v1 = float(region->y + region->height) / ph;
    }
    const AffineTransform t = AffineTransform::translation(a.x, a.y)
                                  .concat(AffineTransform::rotation(degreesToRadians(a.rotation)))
                                  .concat(AffineTransform::scale(a.scaleX, a.scaleY));
    // The corners are worked out once, here. Changing the attachment's position, rotation, scale
    // or size afterwards does not move them.
    a.corners[0] = t.apply(Vec2(left, bottom));
    a.corners[1] = t.apply(Vec2(right, bottom));
    a.corners[2] = t.apply(Vec2(left, top));
    a.corners[3] = t.apply(Vec2(right, top));
}

// Only the skin called "default" is read. With no skins or no default skin the slots simply have
// no attachments, and read then refuses a skeleton whose slots name one.
bool readSkins(Reader& r, const Object& root, SkeletonData& data, float scale, const Atlas* atlas) {
    const picojson::value* v = r.member(root, "skins");
    if (!v) return true;
    const Object* skins = r.asObject(*v, "skins");
    if (!skins) return false;
    const picojson::value* d = r.member(*skins, "default");
    if (!d) return true;
    const Object* skin = r.asObject(*d, "skins.default");
    if (!skin) return false;
    for (const auto& slotEntry : *skin) {
        const std::string slotPath = "skins.default." + slotEntry.first;
        const int slot = data.findSlot(slotEntry.first);
        if (slot < 0) return r.fail(slotPath, "unknown slot");
        const Object* attachments = r.asObject(slotEntry.second, slotPath);
        if (!attachments) return false;
        // A picojson object is a std::map, so attachments are stored in name order whatever their
        // order in the file. Their indices are what slots and attachment keys refer to later.
        for (const auto& entry : *attachments) {
            const std::string path = slotPath + "." + entry.first;
            const Object* o = r.asObject(entry.second, path);
            if (!o) return false;
            RegionAttachment a;
            a.name = entry.first;
            if (!r.number(*o, "x", path, a.x) || !r.number(*o, "y", path, a.y) ||
                !r.number(*o, "rotation", path, a.rotation) || !r.number(*o, "scaleX", path, a.scaleX) ||
                !r.number(*o, "scaleY", path, a.scaleY) || !r.number(*o, "width", path, a.width) ||
                !r.number(*o, "height", path, a.height))
                return false;
            // A size of zero passes. Mirroring remains possible through a negative scaleX or
            // scaleY, whose sign is not restricted.
            if (a.width < 0.f || a.height < 0.f) return r.fail(path, "negative size");
            // This has to come before placeAttachment, which computes the corners from these four
            // values.
            a.x *= scale;
            a.y *= scale;
            a.width *= scale;
            a.height *= scale;
            // Stays null when the skeleton is read without an atlas; with one, an attachment that
            // has no region of its name is an error.
            const AtlasRegion* region = nullptr;
            if (atlas) {
                region = atlas->findRegion(a.name);
                if (!region) return r.fail(path, "no atlas region " + quoted(a.name));
            }
            placeAttachment(a, region, atlas);
            data.slots[size_t(slot)].attachments.push_back(std::move(a));
        }
    }
    return true;
}

// Walks the keys of one timeline: each must be an object with a time not before the previous
// key's and a known curve; readKey takes the rest of it. The clip lasts until its last key.
template <typename ReadKey>
bool readKeys(Reader& r, const picojson::value& timeline, const std::string& path, SkeletonClip& anim,
              ReadKey readKey) {
    // An empty list is accepted and leaves the clip's duration as it was.
    const picojson::array* keys = r.asArray(timeline, path);
    if (!keys) return false;
    float previous = 0.f;
    for (size_t i = 0; i < keys->size(); ++i) {
        const std::string keyPath = path + "[" + std::to_string(i) + "]";
        const Object* k = r.asObject((*keys)[i], keyPath);
        if (!k) return false;
        float time;
        CurveType curve;
        if (!r.keyTime(*k, keyPath, previous, time) || !r.curve(*k, keyPath, curve)) return false;
        previous = time;
        if (!readKey(*k, keyPath, time, curve)) return false;
        // The duration is the largest time over all timelines of the clip: if one ends at 1 and
        // another at 2.5, it is 2.5, and the shorter one holds its last value from 1 on.
        if (time > anim.duration) anim.duration = time;
    }
    return true;
}

// Gathers the rotate, translate and scale keys of each bone into one BoneTimeline. Keys are stored
// as offsets and factors, and SkeletonClip::apply combines them with the setup pose.
bool readBoneTimelines(Reader& r, const Object& bones, const std::string& animPath, SkeletonData& data,
                       float scale, SkeletonClip& anim) {
    for (const auto& boneEntry : bones) {
        const std::string bonePath = animPath + ".bones." + boneEntry.first;
        BoneTimeline tl;
        tl.bone = data.findBone(boneEntry.first);
        if (tl.bone < 0) return r.fail(bonePath, "unknown bone");
        const Object* kinds = r.asObject(boneEntry.second, bonePath);
        if (!kinds) return false;
        for (const auto& kind : *kinds) {
            const std::string path = bonePath + "." + kind.first;
            const bool rotate = kind.first == "rotate";
            const bool translate = kind.first == "translate";
            if (!rotate && !translate && kind.first != "scale") return r.fail(path, "unknown timeline");
            // The lambda fills tl by reference and readKeys calls it only while running, so the
            // lists are complete before tl is moved into the clip.
            const bool ok = readKeys(r, kind.second, path, anim, [&](const Object& k, const std::string& keyPath,
                                                                     float time, CurveType curve) {
                if (rotate) {
                    AngleKey key{time, 0.f, curve};
                    if (!r.number(k, "angle", keyPath, key.angle)) return false;
                    tl.rotate.push_back(key);
                } else {
                    PairKey key{time, 0.f, 0.f, curve};
                    if (!r.number(k, "x", keyPath, key.x) || !r.number(k, "y", keyPath, key.y)) return false;
                    // Translate keys are lengths and take the load scale like the bone positions
                    // they are added to. Scale keys are plain factors and must not.
                    if (translate) {
                        key.x *= scale;
                        key.y *= scale;
                        tl.translate.push_back(key);
                    } else {
                        tl.scale.push_back(key);
                    }
                }
                return true;
            });
            if (!ok) return false;
        }
        anim.bones.push_back(std::move(tl));
    }
    return true;
}

// Must run after readSkins, because attachment keys are turned into indices through the slot's
// attachment list.
bool readSlotTimelines(Reader& r, const Object& slots, const std::string& animPath, SkeletonData& data,
                       SkeletonClip& anim) {
    for (const auto& slotEntry : slots) {
        const std::string slotPath = animPath + ".slots." + slotEntry.first;
        SlotTimeline tl;
        tl.slot = data.findSlot(slotEntry.first);
        if (tl.slot < 0) return r.fail(slotPath, "unknown slot");
        // The reference stays valid because data.slots does not change while animations are read.
        const SlotData& slot = data.slots[size_t(tl.slot)];
        const Object* kinds = r.asObject(slotEntry.second, slotPath);
        if (!kinds) return false;
        for (const auto& kind : *kinds) {
            const std::string path = slotPath + "." + kind.first;
            const bool attachment = kind.first == "attachment";
            if (!attachment && kind.first != "color") return r.fail(path, "unknown timeline");
            const bool ok = readKeys(r, kind.second, path, anim, [&](const Object& k, const std::string& keyPath,
                                                                     float time, CurveType curve) {
                if (attachment) {
                    // A string must name an attachment of this slot, and null stores -1, which
                    // makes the slot show nothing from that key on. Leaving the name out is an
                    // error, so hiding has to be written explicitly. A curve on such a key is
                    // checked by readKeys but not stored.
                    const picojson::value* name = r.member(k, "name");
                    if (!name) return r.fail(keyPath, "missing \"name\"");
                    AttachmentKey key{time, -1};
                    if (name->is<std::string>()) {
                        key.attachment = slot.findAttachment(name->get<std::string>());
                        if (key.attachment < 0)
                            return r.fail(keyPath + ".name", "unknown attachment " + quoted(name->get<std::string>()));
                    } else if (!name->is<picojson::null>()) {
                        return r.fail(keyPath + ".name", "not a string or null");
                    }
                    tl.attachment.push_back(key);
                } else {
                    ColorKey key{time, Color4F(), curve};
                    // The colour is required here, unlike in a slot's setup, where an absent one
                    // means white.
                    if (!r.color(k, "color", keyPath, key.color, true)) return false;
                    tl.color.push_back(key);
                }
                return true;
            });
            if (!ok) return false;
        }
        anim.slots.push_back(std::move(tl));
    }
    return true;
}

// Animations are optional. Iterating the std::map behind the JSON object stores them in name
// order, as SkeletonData promises.
bool readAnimations(Reader& r, const Object& root, SkeletonData& data, float scale) {
    const picojson::value* v = r.member(root, "animations");
    if (!v) return true;
    const Object* animations = r.asObject(*v, "animations");
    if (!animations) return false;
    for (const auto& entry : *animations) {
        const std::string path = "animations." + entry.first;
        const Object* o = r.asObject(entry.second, path);
        if (!o) return false;
        SkeletonClip anim;
        anim.name = entry.first;
        // An animation without sections is kept as a clip with no timelines and duration 0. When
        // both sections are present they add to the same clip and so share its duration.
        for (const auto& section : *o) {
            const std::string sectionPath = path + "." + section.first;
            if (section.first != "bones" && section.first != "slots")
                return r.fail(sectionPath, "unknown section");
            const Object* s = r.asObject(section.second, sectionPath);
            if (!s) return false;
            if (section.first == "bones" ? !readBoneTimelines(r, *s, path, data, scale, anim)
                                         : !readSlotTimelines(r, *s, path, data, anim))
                return false;
        }
        data.animations.push_back(std::move(anim));
    }
    return true;
}

}  // namespace

// The data is owned by a unique_ptr until it is returned, so each failing return also frees the
// partly built skeleton. error may be null; otherwise it receives the message on failure and is
// emptied on success.
std::unique_ptr<SkeletonData> SkeletonJson::read(const std::string& json, float scale,
                                                 const std::shared_ptr<const Atlas>& atlas,
                                                 std::string* error) {
    auto failWith = [&](const std::string& what) -> std::unique_ptr<SkeletonData> {
        if (error) *error = what;
        return nullptr;
    };
    if (!std::isfinite(scale) || scale <= 0.f) return failWith("the scale must be a positive number");

    picojson::value root;
    const kit::json::ParseResult parsed = kit::json::parse(root, json);
    std::string parseError = parsed.error;
    // This flag takes precedence over the parser's own message.
    if (parsed.numberOutOfRange) {
        parseError = "number out of range";
    } else if (parseError.empty()) {
        // Parsing stops at the end of the first value, so the rest is checked here. A final line
        // break passes, while "{} x" is refused.
        for (auto end = parsed.end; end != json.end(); ++end) {
            if (*end != ' ' && *end != '\t' && *end != '\r' && *end != '\n') {
                parseError = "text after the JSON value";
                break;
            }
        }
    }
    if (!parseError.empty()) {
        // Trailing line breaks are cut off so that the message stays on one line in the log.
        while (!parseError.empty() && (parseError.back() == '\n' || parseError.back() == '\r'))
            parseError.pop_back();
        return failWith("JSON: " + parseError);
    }

    Reader r;
    const Object* o = r.asObject(root, "skeleton");
    auto data = std::make_unique<SkeletonData>();
    std::vector<std::string> setupNames;
    // The order of the calls matters, and || stops at the first failure. A root that is not an
    // object leaves o null, and testing it first keeps it from being dereferenced.
    if (!o || !readBones(r, *o, *data, scale) || !readSlots(r, *o, *data, setupNames) ||
        !readSkins(r, *o, *data, scale, atlas.get()))
        return failWith(r.error);

    // Setup attachments are checked once the skin is known.
    for (size_t i = 0; i < data->slots.size(); ++i) {
        // An empty name leaves the slot's attachment at -1.
        if (setupNames[i].empty()) continue;
        SlotData& s = data->slots[i];
        s.attachment = s.findAttachment(setupNames[i]);
        // The message is built by hand in the same "path: problem" form that Reader uses.
        if (s.attachment < 0)
            return failWith("slots[" + std::to_string(i) + "] (" + s.name + ").attachment: unknown attachment " +
                            quoted(setupNames[i]));
    }
    if (!readAnimations(r, *o, *data, scale)) return failWith(r.error);
    // Sharing ownership keeps the atlas alive as long as the skeleton. The page texture is not set
    // here; SkeletonDataCache adds it afterwards.
    data->setAtlas(atlas);
    if (error) error->clear();
    return data;
}

}  // namespace kit
