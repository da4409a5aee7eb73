#pragma once
// Small skeletons and atlases written inline, so each test shows the data it checks.

#include "skeleton/atlas.h"
#include "skeleton/skeleton_json.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace skeleton_test {

// A 16 x 8 page: "red" fills the left half, "green" is a 4 x 8 strip trimmed out of an 8 x 8
// picture (2 pixels of transparent margin each side).
inline const char* kAtlasText =
    "stick.png\n"
    "size: 16, 8\n"
    "format: RGBA8888\n"
    "filter: Nearest, Nearest\n"
    "repeat: none\n"
    "red\n"
    "  xy: 0, 0\n"
    "  size: 8, 8\n"
    "  orig: 8, 8\n"
    "  offset: 0, 0\n"
    "green\n"
    "  xy: 8, 0\n"
    "  size: 4, 8\n"
    "  orig: 8, 8\n"
    "  offset: 2, 0\n";

inline std::shared_ptr<const kit::Atlas> makeAtlas(const std::string& text = kAtlasText) {
    auto atlas = std::make_shared<kit::Atlas>();
    std::string error;
    EXPECT_TRUE(atlas->parse(text, &error)) << error;
    return atlas;
}

// One bone entry.
inline std::string bone(const std::string& name, const std::string& parent, float x, float y,
                        float rotation, float sx = 1.f, float sy = 1.f) {
    std::string s = "{\"name\":\"" + name + "\"";
    if (!parent.empty()) s += ",\"parent\":\"" + parent + "\"";
    s += ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
         ",\"rotation\":" + std::to_string(rotation) + ",\"scaleX\":" + std::to_string(sx) +
         ",\"scaleY\":" + std::to_string(sy) + "}";
    return s;
}

// A skeleton text from its four sections (each the JSON value, or empty to leave it out).
inline std::string skeletonText(const std::string& bones, const std::string& slots,
                                const std::string& skins, const std::string& animations) {
    std::string s = "{";
    auto add = [&](const char* key, const std::string& value) {
        if (value.empty()) return;
        if (s.size() > 1) s += ",";
        s += "\"" + std::string(key) + "\":" + value;
    };
    add("bones", bones);
    add("slots", slots);
    add("skins", skins);
    add("animations", animations);
    return s + "}";
}

// root (0,0) -> arm (x 10, rotation 0) -> hand (x 5); slot "body" on root shows "red", slot
// "tip" on hand shows "green"; both attachments 8 x 8 at their bone's origin.
inline const std::string kBones = "[" + bone("root", "", 0, 0, 0) + "," + bone("arm", "root", 10, 0, 0) + "," +
                                  bone("hand", "arm", 5, 0, 0) + "]";
inline const std::string kSlots =
    "[{\"name\":\"body\",\"bone\":\"root\",\"attachment\":\"red\"},"
    "{\"name\":\"tip\",\"bone\":\"hand\",\"attachment\":\"green\",\"color\":\"ffffff80\"}]";
inline const std::string kSkins =
    "{\"default\":{"
    "\"body\":{\"red\":{\"x\":0,\"y\":0,\"rotation\":0,\"scaleX\":1,\"scaleY\":1,\"width\":8,\"height\":8}},"
    "\"tip\":{\"green\":{\"x\":0,\"y\":0,\"rotation\":0,\"scaleX\":1,\"scaleY\":1,\"width\":8,\"height\":8},"
    "\"red\":{\"x\":0,\"y\":0,\"rotation\":0,\"scaleX\":1,\"scaleY\":1,\"width\":8,\"height\":8}}}}";

// Reads a text that must be valid (scale 1 unless given).
inline std::shared_ptr<const kit::SkeletonData> readOk(const std::string& json, float scale = 1.f,
                                                       std::shared_ptr<const kit::Atlas> atlas = makeAtlas()) {
    std::string error;
    std::shared_ptr<const kit::SkeletonData> data = kit::SkeletonJson::read(json, scale, atlas, &error);
    EXPECT_TRUE(data) << error;
    return data;
}

// The fixture skeleton with the given animations object.
inline std::shared_ptr<const kit::SkeletonData> withAnimations(const std::string& animations) {
    return readOk(skeletonText(kBones, kSlots, kSkins, animations));
}

}  // namespace skeleton_test
