// The atlas and skeleton readers: what good files turn into, and the broken files they refuse.

#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;
using namespace skeleton_test;

// --- atlas ------------------------------------------------------------------------------------

TEST(AtlasReader, ReadsPageHeadersAndRegions) {
    // An ASSERT ends the test at once, and the streamed error text then says why parse refused the
    // fixture. The checks below would only repeat that failure on an empty atlas.
    Atlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.parse(kAtlasText, &error)) << error;
    EXPECT_EQ(atlas.getPageName(), "stick.png");
    EXPECT_EQ(atlas.getPageWidth(), 16);
    EXPECT_EQ(atlas.getPageHeight(), 8);
    // Nearest differs from the Linear that a page gets without a filter line, so this check fails
    // if the header is read but not applied.
    EXPECT_EQ(atlas.getFilter(), AtlasFilter::Nearest);
    ASSERT_EQ(atlas.getRegions().size(), 2u);
    const AtlasRegion* green = atlas.findRegion("green");
    ASSERT_NE(green, nullptr);
    // The region is a trimmed strip. It starts at x 8 on the 16 wide page and is 4 wide, cut from
    // a picture 8 wide with 2 empty pixels to its left. The skeleton tests expect texture
    // coordinates and corners that follow from the same numbers.
    EXPECT_EQ(green->x, 8);
    EXPECT_EQ(green->y, 0);
    EXPECT_EQ(green->width, 4);
    EXPECT_EQ(green->height, 8);
    EXPECT_EQ(green->originalWidth, 8);
    EXPECT_EQ(green->offsetX, 2);
    // An unknown name yields null and not an error, so callers have to test the result before they
    // use it.
    EXPECT_EQ(atlas.findRegion("blue"), nullptr);
}

TEST(AtlasReader, OptionalLinesDefaultAndCrLfAndBlankLinesAreAccepted) {
    Atlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.parse("\r\npage.png\r\nsize: 32, 32\r\n\r\nonly\r\n  xy: 1, 2\r\n  size: 3, 4\r\n", &error))
        << error;
    EXPECT_EQ(atlas.getPageName(), "page.png");
    EXPECT_EQ(atlas.getFormat(), "RGBA8888");
    EXPECT_EQ(atlas.getFilter(), AtlasFilter::Linear);
    EXPECT_FALSE(atlas.isPremultiplied()) << "a page is straight unless its header says otherwise";
    const AtlasRegion* r = atlas.findRegion("only");
    ASSERT_NE(r, nullptr);
    // orig defaults to the packed size, offset to nothing.
    EXPECT_EQ(r->originalWidth, 3);
    // Had orig defaulted to 0, the packed size of 3 x 4 would not fit inside it, and the region
    // would fail the same rule that refuses an offset beyond orig.
    EXPECT_EQ(r->originalHeight, 4);
    EXPECT_EQ(r->offsetX, 0);
    EXPECT_EQ(r->offsetY, 0);
}

// One row of the table of refused files. The label names the row in a failure trace, and the error
// is matched as a substring, so a row pins only the words that matter to it.
struct BadAtlas {
    const char* what;
    // An owning string, because rows are built by concatenation and one of them carries a NUL
    // byte, at which a plain C string would end.
    std::string text;
    const char* error;  // expected part of the message
};

TEST(AtlasReader, RejectsBrokenFilesWithTheLineAndLeavesNothingBehind) {
    const std::string head = "p.png\nsize: 16, 16\n";
    const std::string region = "r\n  xy: 0, 0\n  size: 4, 4\n";
    const BadAtlas cases[] = {
        {"empty", "", "empty"},
        {"only blank lines", "\n  \n\n", "empty"},
        {"no page line", "size: 16, 16\n" + region, "line 1: expected the page image name"},
        {"page line of control characters", "\r\t\nsize: 128, 25  ", "line 1: expected the page image name"},
        {"no size line", "p.png\n" + region, "no size line"},
        {"size with one number", "p.png\nsize: 16\n" + region, "line 2: bad page size"},
        {"size not a number", "p.png\nsize: 16, x\n", "bad page size"},
        {"size of zero", "p.png\nsize: 0, 16\n", "bad page size"},
        {"unknown header", head + "pma: true\n" + region, "line 3: unknown header"},
        {"repeated header", head + "size: 16, 16\n", "repeated header"},
        {"unknown format", head + "format: RGBA9999\n", "unknown format"},
        {"filter with one value", head + "filter: Linear\n", "bad filter"},
        {"unknown filter", head + "filter: Linear, Blurry\n", "bad filter"},
        {"bad repeat", head + "repeat: sometimes\n", "bad repeat"},
        {"bad premultiplied", head + "premultiplied: yes\n", "bad premultiplied"},
        {"header after a region", head + region + "format: RGBA8888\n", "after the first region"},
        {"indented line before any region", head + "  xy: 0, 0\n", "before the first region"},
        {"region without xy", head + "r\n  size: 4, 4\n", "line 3: region \"r\" has no xy"},
        {"region without size", head + "r\n  xy: 0, 0\nq\n  xy: 0, 0\n  size: 1, 1\n", "line 3: region \"r\" has no size"},
        {"region key without colon", head + "r\n  xy 0, 0\n", "expected \"key: value\""},
        {"unknown region key", head + region + "  rotate: true\n", "unknown region key"},
        {"repeated region key", head + region + "  xy: 1, 1\n", "repeated key"},
        {"repeated region name", head + region + region, "repeated region"},
        {"fractional number", head + "r\n  xy: 0.5, 0\n  size: 4, 4\n", "bad numbers"},
        {"three numbers", head + "r\n  xy: 0, 0, 0\n  size: 4, 4\n", "bad numbers"},
        {"huge number", head + "r\n  xy: 99999999, 0\n  size: 4, 4\n", "bad numbers"},
        {"negative xy", head + "r\n  xy: -1, 0\n  size: 4, 4\n", "negative xy"},
        {"empty region", head + "r\n  xy: 0, 0\n  size: 0, 4\n", "must be positive"},
        {"region beyond the page", head + "r\n  xy: 14, 0\n  size: 4, 4\n", "outside the page"},
        {"offset beyond orig", head + region + "  orig: 4, 4\n  offset: 1, 0\n", "does not fit"},
        {"negative offset", head + region + "  orig: 8, 8\n  offset: -1, 0\n", "does not fit"},
        {"NUL byte", head + std::string("r\0\n", 3), "NUL"},
    };
    for (const BadAtlas& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh atlas for each row, so what is checked after the refusal can only come from this
        // parse.
        Atlas atlas;
        std::string error;
        EXPECT_FALSE(atlas.parse(c.text, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << "error was: " << error;
        // Some rows fail after a good region has been read, such as the repeated region name. The
        // parser must then drop what it already holds, so a caller never sees half a file.
        EXPECT_TRUE(atlas.getRegions().empty());
        EXPECT_TRUE(atlas.getPageName().empty());
    }
}

TEST(AtlasReader, ThePremultipliedHeaderSaysHowThePageStoresItsColours) {
    // Both spellings are tried because the header accepts just these words; "yes" is refused in
    // the table above.
    for (const char* value : {"true", "false"}) {
        Atlas atlas;
        std::string error;
        ASSERT_TRUE(atlas.parse(std::string("p.png\nsize: 16, 16\npremultiplied: ") + value + "\nr\n  xy: 0, 0\n  size: 4, 4\n",
                                &error))
            << error;
        EXPECT_EQ(atlas.isPremultiplied(), std::string(value) == "true");
        // The same object is parsed again without the header. In the round with "true" this shows
        // that the old flag does not survive. The text also has no region, so a page without
        // regions counts as a good file.
        EXPECT_TRUE(atlas.parse("p.png\nsize: 16, 16\n", &error));
        EXPECT_FALSE(atlas.isPremultiplied()) << "a second parse starts from the default";
    }
}

// --- skeleton JSON ----------------------------------------------------------------------------

TEST(SkeletonReader, ReadsBonesSlotsSkinAndAnimationsWithTheScale) {
    // The keys end at different times on different timelines, and one animation has no keys at
    // all, so that the duration can be checked for both. Only the second rotate key names a curve,
    // which leaves the others to the default.
    const std::string anims =
        "{\"wave\":{\"bones\":{\"arm\":{\"rotate\":[{\"time\":0,\"angle\":0},{\"time\":0.5,\"angle\":45,"
        "\"curve\":\"stepped\"},{\"time\":2,\"angle\":0}],\"translate\":[{\"time\":0,\"x\":4,\"y\":-6}]}},"
        "\"slots\":{\"tip\":{\"attachment\":[{\"time\":1,\"name\":null},{\"time\":1.5,\"name\":\"red\"}],"
        "\"color\":[{\"time\":0.25,\"color\":\"ff000080\"}]}}},"
        "\"idle\":{}}";
    auto data = readOk(skeletonText(kBones, kSlots, kSkins, anims), 0.5f);
    ASSERT_TRUE(data);

    ASSERT_EQ(data->bones.size(), 3u);
    // Parents are stored as indexes into the same array, with -1 for the root. A parent stands
    // before its children, a rule the reader enforces, so one pass from front to back meets each
    // parent first.
    EXPECT_EQ(data->bones[0].parent, -1);
    EXPECT_EQ(data->bones[1].parent, 0);
    EXPECT_EQ(data->bones[2].parent, 1);
    EXPECT_FLOAT_EQ(data->bones[1].x, 5.f);  // 10 file pixels at half scale
    EXPECT_EQ(data->findBone("hand"), 2);

    ASSERT_EQ(data->slots.size(), 2u);
    const SlotData& tip = data->slots[1];
    EXPECT_EQ(tip.bone, 2);
    ASSERT_EQ(tip.attachments.size(), 2u);
    // The setup attachment is an index into this slot's own list, where -1 means none. The cast to
    // size_t is therefore valid only for a slot that does show something.
    EXPECT_EQ(tip.attachments[size_t(tip.attachment)].name, "green");
    // The alpha byte 0x80 is 128 and is divided by 255, which gives about 0.502 and not exactly
    // 0.5.
    EXPECT_FLOAT_EQ(tip.color.a, 128.f / 255.f);
    EXPECT_FLOAT_EQ(data->slots[0].color.a, 1.f);  // no colour: white

    // green: 8 x 8 file pixels -> 4 x 4 points; the 4-pixel strip sits 2 pixels in from the left.
    const RegionAttachment& green = tip.attachments[size_t(tip.findAttachment("green"))];
    // The width stays that of the untrimmed picture, 8 x 0.5 = 4, although the corners below span
    // only the 2 points of the packed strip.
    EXPECT_FLOAT_EQ(green.width, 4.f);
    // The untrimmed picture is centred, so its left edge is at -4 file pixels. The strip starts 2
    // further right at -2 and ends 4 later at 2, which at half scale gives -1 and 1. The height is
    // not trimmed, so y runs from -4 to 4 and becomes -2 to 2. Corner 0 has the low x and y,
    // corner 3 the high ones.
    EXPECT_FLOAT_EQ(green.corners[0].x, -1.f);
    EXPECT_FLOAT_EQ(green.corners[0].y, -2.f);
    EXPECT_FLOAT_EQ(green.corners[3].x, 1.f);
    EXPECT_FLOAT_EQ(green.corners[3].y, 2.f);
    // Texture coordinates are fractions of the page and do not change with the scale: 8 / 16 = 0.5
    // and (8 + 4) / 16 = 0.75 across, 0 / 8 and 8 / 8 down.
    EXPECT_FLOAT_EQ(green.u0, 0.5f);
    EXPECT_FLOAT_EQ(green.u1, 0.75f);
    EXPECT_FLOAT_EQ(green.v0, 0.f);
    EXPECT_FLOAT_EQ(green.v1, 1.f);

    ASSERT_EQ(data->animations.size(), 2u);
    const SkeletonClip* wave = data->findAnimation("wave");
    ASSERT_NE(wave, nullptr);
    // The duration is the latest key over all timelines: rotate ends at 2, attachment at 1.5,
    // colour at 0.25 and translate at 0. Times are not multiplied by the scale, or this would be
    // 1.
    EXPECT_FLOAT_EQ(wave->duration, 2.f);  // its last key
    // A clip lists only the bones it has timelines for, so positions in this list are not bone
    // indexes of the skeleton.
    ASSERT_EQ(wave->bones.size(), 1u);
    EXPECT_EQ(wave->bones[0].rotate[1].curve, CurveType::Stepped);
    // A key without a curve is linear. The curve belongs to the key that names it and does not
    // carry over to its neighbours.
    EXPECT_EQ(wave->bones[0].rotate[0].curve, CurveType::Linear);
    EXPECT_FLOAT_EQ(wave->bones[0].translate[0].x, 2.f);  // translations are scaled too
    ASSERT_EQ(wave->slots.size(), 1u);
    EXPECT_EQ(wave->slots[0].attachment[0].attachment, -1);  // null hides the slot
    // Attachment keys are resolved to indexes while reading. Such an index is valid only for the
    // slot of its timeline, which is why a name from another slot's pictures is refused further
    // down.
    EXPECT_EQ(wave->slots[0].attachment[1].attachment, tip.findAttachment("red"));
    // An animation without keys is valid and lasts 0 seconds, so code that divides by the duration
    // has to expect zero.
    EXPECT_FLOAT_EQ(data->findAnimation("idle")->duration, 0.f);
    EXPECT_EQ(data->findAnimation("run"), nullptr);
}

TEST(SkeletonReader, SkinsAndAnimationsMayBeLeftOut) {
    auto data = readOk(skeletonText(kBones, "[{\"name\":\"s\",\"bone\":\"root\"}]", "", ""));
    ASSERT_TRUE(data);
    // No attachment must be -1 and not 0, since 0 would select the first entry of the slot's list.
    EXPECT_EQ(data->slots[0].attachment, -1);
    EXPECT_TRUE(data->animations.empty());
}

// One row of the table of refused skeletons. The expected text often includes the path to the
// faulty value, such as "bones[0] (r).x", so the table pins where a fault is reported and not only
// that it is.
struct BadSkeleton {
    const char* what;
    std::string json;
    const char* error;  // expected part of the message
};

TEST(SkeletonReader, RejectsBrokenFilesWithAPathToTheFault) {
    const std::string root = bone("root", "", 0, 0, 0);
    // The good root always comes first, so the bones a row adds start at index 1 and have a valid
    // parent to name.
    auto bonesWith = [&](const std::string& extra) { return "[" + root + "," + extra + "]"; };
    auto withBones = [&](const std::string& bones) { return skeletonText(bones, "[]", "", ""); };
    auto withSlots = [&](const std::string& slots) { return skeletonText(kBones, slots, "", ""); };
    // The skin helper keeps the good bones and slots, which leaves the row's fragment as the part
    // under test. The fragment sits inside the "default" skin, hence the paths that start with
    // skins.default.
    auto withSkin = [&](const std::string& skin) {
        return skeletonText(kBones, kSlots, "{\"default\":{" + skin + "}}", "");
    };
    // The animation is named "a", so the expected paths start with animations.a. The fragment has
    // to bring its own braces, because one row passes a bare number to test that very check.
    auto withAnim = [&](const std::string& body) {
        return skeletonText(kBones, kSlots, kSkins, "{\"a\":" + body + "}");
    };
    auto rotateKeys = [&](const std::string& keys) {
        return withAnim("{\"bones\":{\"arm\":{\"rotate\":" + keys + "}}}");
    };
    // The five fields that are good in every attachment row. Width and height are left to the row,
    // so that it can omit one or make it negative.
    const std::string attachmentFields = "\"x\":0,\"y\":0,\"rotation\":0,\"scaleX\":1,\"scaleY\":1";

    // Numbers fail at different stages: 1e999 does not fit a double, while 1e300 does but exceeds
    // a float and so is reported with its path. A key scale of 2e6 would fit a float and is still
    // refused, so scales have a tighter limit. Cycles are searched before the order of bones is
    // judged: in the three-bone row a also precedes its parent c, yet the message must be the
    // cycle, written from child to parent as a -> c -> b -> a.
    const BadSkeleton cases[] = {
        // JSON itself
        {"not JSON", "{\"bones\":", "JSON:"},
        {"text after the value", withBones("[" + root + "]") + " x", "text after"},
        {"NaN literal", withBones("[{\"name\":\"r\",\"x\":NaN,\"y\":0,\"rotation\":0,\"scaleX\":1,\"scaleY\":1}]"), "JSON:"},
        {"Infinity literal", withBones("[{\"name\":\"r\",\"x\":Infinity,\"y\":0,\"rotation\":0,\"scaleX\":1,\"scaleY\":1}]"), "JSON:"},
        {"number beyond a double", withBones("[{\"name\":\"r\",\"x\":1e999,\"y\":0,\"rotation\":0,\"scaleX\":1,\"scaleY\":1}]"), "out of range"},
        {"number beyond a float", withBones("[{\"name\":\"r\",\"x\":1e300,\"y\":0,\"rotation\":0,\"scaleX\":1,\"scaleY\":1}]"), "bones[0] (r).x: number out of range"},
        {"root is an array", "[]", "skeleton: not an object"},
        // bones
        {"no bones", skeletonText("", "[]", "", ""), "missing \"bones\""},
        {"empty bones", withBones("[]"), "no bones"},
        {"bones not an array", withBones("{}"), "bones: not an array"},
        {"bone not an object", withBones("[1]"), "bones[0]: not an object"},
        {"bone without name", withBones("[{\"x\":0}]"), "missing \"name\""},
        {"bone without x", withBones("[{\"name\":\"r\",\"y\":0,\"rotation\":0,\"scaleX\":1,\"scaleY\":1}]"), "bones[0] (r): missing \"x\""},
        {"bone without scaleY", withBones("[{\"name\":\"r\",\"x\":0,\"y\":0,\"rotation\":0,\"scaleX\":1}]"), "missing \"scaleY\""},
        {"number as a string", withBones("[{\"name\":\"r\",\"x\":\"1\",\"y\":0,\"rotation\":0,\"scaleX\":1,\"scaleY\":1}]"), ".x: not a number"},
        {"number as null", withBones("[{\"name\":\"r\",\"x\":0,\"y\":0,\"rotation\":null,\"scaleX\":1,\"scaleY\":1}]"), ".rotation: not a number"},
        {"repeated bone", withBones(bonesWith(root)), "repeated bone name"},
        {"unknown parent", withBones(bonesWith(bone("a", "ghost", 0, 0, 0))), "unknown bone \"ghost\""},
        {"parent not a string", withBones(bonesWith("{\"name\":\"a\",\"parent\":3,\"x\":0,\"y\":0,\"rotation\":0,\"scaleX\":1,\"scaleY\":1}")), ".parent: not a string"},
        {"own parent", withBones(bonesWith(bone("a", "a", 0, 0, 0))), "parent cycle a -> a"},
        {"two-bone cycle", withBones(bonesWith(bone("a", "b", 0, 0, 0) + "," + bone("b", "a", 0, 0, 0))), "parent cycle"},
        {"three-bone cycle", withBones("[" + bone("a", "c", 0, 0, 0) + "," + bone("b", "a", 0, 0, 0) + "," + bone("c", "b", 0, 0, 0) + "]"), "parent cycle a -> c -> b -> a"},
        {"child before its parent", withBones(bonesWith(bone("a", "b", 0, 0, 0) + "," + bone("b", "root", 0, 0, 0))), "comes before its parent \"b\""},
        // slots
        {"no slots", skeletonText(kBones, "", "", ""), "missing \"slots\""},
        {"slot without bone", withSlots("[{\"name\":\"s\"}]"), "slots[0] (s): missing \"bone\""},
        {"slot on an unknown bone", withSlots("[{\"name\":\"s\",\"bone\":\"leg\"}]"), "unknown bone \"leg\""},
        {"repeated slot", withSlots("[{\"name\":\"s\",\"bone\":\"root\"},{\"name\":\"s\",\"bone\":\"arm\"}]"), "repeated slot name"},
        {"short colour", withSlots("[{\"name\":\"s\",\"bone\":\"root\",\"color\":\"ff00\"}]"), "rrggbbaa"},
        {"colour not hex", withSlots("[{\"name\":\"s\",\"bone\":\"root\",\"color\":\"ff00zz00\"}]"), "rrggbbaa"},
        {"colour as a number", withSlots("[{\"name\":\"s\",\"bone\":\"root\",\"color\":255}]"), "not a colour string"},
        {"setup attachment not in the skin", withSlots("[{\"name\":\"body\",\"bone\":\"root\",\"attachment\":\"blue\"}]"), "unknown attachment \"blue\""},
        {"attachment not a string", withSlots("[{\"name\":\"body\",\"bone\":\"root\",\"attachment\":1}]"), ".attachment: not a string"},
        // skins
        {"skins not an object", skeletonText(kBones, kSlots, "[]", ""), "skins: not an object"},
        {"skin of an unknown slot", withSkin("\"leg\":{}"), "skins.default.leg: unknown slot"},
        {"attachment without width", withSkin("\"body\":{\"red\":{" + attachmentFields + ",\"height\":8}}"), "skins.default.body.red: missing \"width\""},
        {"attachment with negative size", withSkin("\"body\":{\"red\":{" + attachmentFields + ",\"width\":-8,\"height\":8}}"), "negative size"},
        {"attachment missing from the atlas", withSkin("\"body\":{\"blue\":{" + attachmentFields + ",\"width\":8,\"height\":8}}"), "no atlas region \"blue\""},
        // animations
        {"animations not an object", skeletonText(kBones, kSlots, kSkins, "[]"), "animations: not an object"},
        {"animation not an object", withAnim("3"), "animations.a: not an object"},
        {"unknown section", withAnim("{\"events\":{}}"), "animations.a.events: unknown section"},
        {"unknown bone", withAnim("{\"bones\":{\"leg\":{}}}"), "animations.a.bones.leg: unknown bone"},
        {"unknown slot", withAnim("{\"slots\":{\"leg\":{}}}"), "animations.a.slots.leg: unknown slot"},
        {"unknown bone timeline", withAnim("{\"bones\":{\"arm\":{\"shear\":[]}}}"), "arm.shear: unknown timeline"},
        {"unknown slot timeline", withAnim("{\"slots\":{\"tip\":{\"deform\":[]}}}"), "tip.deform: unknown timeline"},
        {"keys not an array", rotateKeys("{}"), "rotate: not an array"},
        {"key without time", rotateKeys("[{\"angle\":1}]"), "rotate[0]: missing \"time\""},
        {"key without angle", rotateKeys("[{\"time\":0}]"), "rotate[0]: missing \"angle\""},
        {"angle as a string", rotateKeys("[{\"time\":0,\"angle\":\"90\"}]"), "angle: not a number"},
        {"negative time", rotateKeys("[{\"time\":-1,\"angle\":0}]"), "negative time"},
        {"keys going back in time", rotateKeys("[{\"time\":1,\"angle\":0},{\"time\":0.5,\"angle\":0}]"), "rotate[1].time: keys out of time order"},
        {"unknown curve", rotateKeys("[{\"time\":0,\"angle\":0,\"curve\":\"bouncy\"}]"), ".curve: must be"},
        {"bezier curve", rotateKeys("[{\"time\":0,\"angle\":0,\"curve\":[0.25,0,0.75,1]}]"), ".curve: must be"},
        {"translate without y", withAnim("{\"bones\":{\"arm\":{\"translate\":[{\"time\":0,\"x\":1}]}}}"), "missing \"y\""},
        {"scale x out of range", withAnim("{\"bones\":{\"arm\":{\"scale\":[{\"time\":0,\"x\":2e6,\"y\":1}]}}}"), "number out of range"},
        {"attachment key without name", withAnim("{\"slots\":{\"tip\":{\"attachment\":[{\"time\":0}]}}}"), "missing \"name\""},
        {"attachment key of another slot's picture", withAnim("{\"slots\":{\"body\":{\"attachment\":[{\"time\":0,\"name\":\"green\"}]}}}"), "unknown attachment \"green\""},
        {"attachment key name a number", withAnim("{\"slots\":{\"tip\":{\"attachment\":[{\"time\":0,\"name\":7}]}}}"), "not a string or null"},
        {"colour key without colour", withAnim("{\"slots\":{\"tip\":{\"color\":[{\"time\":0}]}}}"), "missing \"color\""},
    };
    // The checks in the loop are EXPECT, so one failing row does not hide the rows after it, and
    // the trace adds the row's label to the failure.
    for (const BadSkeleton& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // The scale of 1 and the atlas are good, which leaves the JSON as the only reason to
        // refuse. A refusal returns null, never a partly filled skeleton.
        EXPECT_EQ(SkeletonJson::read(c.json, 1.f, makeAtlas(), &error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << "error was: " << error;
    }
}

TEST(SkeletonReader, RejectsAScaleThatIsNotAPositiveNumber) {
    const std::string json = skeletonText(kBones, kSlots, kSkins, "");
    // Zero and -1 fail a plain test for greater than 0, but the other two need care: every ordered
    // comparison with NaN is false, so a test for scale <= 0 lets it pass, and infinity is greater
    // than 0.
    for (float scale : {0.f, -1.f, std::nanf(""), INFINITY}) {
        std::string error;
        EXPECT_EQ(SkeletonJson::read(json, scale, makeAtlas(), &error), nullptr) << scale;
        EXPECT_NE(error.find("scale"), std::string::npos);
    }
}

TEST(SkeletonReader, WithoutAnAtlasAttachmentsKeepTheirUntrimmedCorners) {
    std::string error;
    // The atlas is optional. With null there are no regions to look names up in, so attachments
    // are accepted with the size the JSON gives them.
    auto data = SkeletonJson::read(skeletonText(kBones, kSlots, kSkins, ""), 1.f, nullptr, &error);
    ASSERT_TRUE(data) << error;
    const RegionAttachment& green = data->slots[1].attachments[0];
    // At scale 1 the 8 x 8 picture spans -4 to 4 on both axes. With the atlas the left corner
    // would be at -2, because the trimmed strip starts 2 pixels in.
    EXPECT_FLOAT_EQ(green.corners[0].x, -4.f);
    EXPECT_FLOAT_EQ(green.corners[3].y, 4.f);
}
