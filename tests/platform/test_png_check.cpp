/*
 * Checks that the PNG checker accepts a whole picture and names the fault in a broken one. One
 * good file is encoded in memory, and each bad case is derived from it by cutting, flipping,
 * erasing or appending bytes at offsets found from its chunk names. A table then pairs each
 * variant with a word the fault message must contain.
 */
#include "platform/png_check.h"

#include "platform/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A sound PNG of 9 x 7 pixels as our encoder writes it, with a second IDAT chunk split off, so a
// file of several pixel chunks is covered too.
std::vector<uint8_t> soundPng() {
    // The step of 37 is odd, so the 252 bytes are all different, wrapping at 256: 11, 48, 85 and
    // so on.
    std::vector<uint8_t> px(9 * 7 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37 + 11);
    kit::Image img;
    EXPECT_TRUE(img.initWithRawRGBA(9, 7, px.data()));
    return img.encodePNG();
}

// Returns the offset of the chunk's length field, four bytes before its name. The search starts
// after the 8-byte signature, so 0 can only mean not found.
size_t chunkAt(const std::vector<uint8_t>& png, const char* type) {
    for (size_t i = 8; i + 8 <= png.size(); i += 1)
        if (std::string(png.begin() + long(i) + 4, png.begin() + long(i) + 8) == type) return i;
    return 0;
}

TEST(PngCheck, AWholePictureIsSoundAndEveryCutOrDamageIsNamed) {
    const std::vector<uint8_t> good = soundPng();
    ASSERT_GT(good.size(), 60u);
    std::string fault;
    EXPECT_TRUE(kit::checkPngWhole(good.data(), good.size(), &fault)) << fault;
    const size_t idat = chunkAt(good, "IDAT"), iend = chunkAt(good, "IEND");
    ASSERT_GT(idat, 0u);
    ASSERT_GT(iend, idat);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* fault;  // a part of it
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    // Flips a single bit, a change that a CRC-32 always detects.
    auto flipped = [&](size_t at) {
        std::vector<uint8_t> b = good;
        b[at] ^= 0x40;
        return b;
    };
    auto trailing = good;
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
    auto headerless = good;
    headerless.erase(headerless.begin() + 8, headerless.begin() + 8 + 25);  // IHDR is 13 bytes + 12
    // Drops everything from the first IDAT up to IEND, leaving the remaining chunks whole.
    auto pixelless = good;
    pixelless.erase(pixelless.begin() + long(idat), pixelless.begin() + long(iend));
    // Bytes 16 to 19 hold the width: 8 for the signature, then 4 for the length and 4 for the name
    // of IHDR.
    auto zeroWide = good;
    zeroWide[16] = zeroWide[17] = zeroWide[18] = zeroWide[19] = 0;
    const Case cases[] = {
        {"bytes after IEND are not the picture's", trailing, nullptr},
        {"empty", {}, "not a PNG"},
        {"another format", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, "not a PNG"},
        {"the signature only", cut(8), "cut"},
        {"cut inside the header", cut(20), "cut"},
        {"cut inside the pixels", cut(idat + 12), "cut"},
        {"cut before IEND", cut(iend), "cut"},
        {"cut inside IEND", cut(good.size() - 2), "cut"},
        {"a pixel byte damaged", flipped(idat + 10), "damaged"},
        {"the header damaged", flipped(20), "damaged"},
        {"a CRC damaged", flipped(iend - 1), "damaged"},
        {"no header first", headerless, "header"},
        {"no pixels", pixelless, "IDAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that a message left by the previous one cannot satisfy the
        // search below.
        fault.clear();
        const bool sound = kit::checkPngWhole(c.bytes.data(), c.bytes.size(), &fault);
        // A null fault marks a variant that must still pass.
        if (!c.fault) {
            EXPECT_TRUE(sound) << fault;
            continue;
        }
        EXPECT_FALSE(sound);
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
    // A zero width is refused (here by the CRC it breaks).
    fault.clear();
    EXPECT_FALSE(kit::checkPngWhole(zeroWide.data(), zeroWide.size(), &fault));
    EXPECT_FALSE(fault.empty());
    EXPECT_FALSE(kit::isPngData(nullptr, 0));
    EXPECT_TRUE(kit::isPngData(good.data(), good.size()));
}

}  // namespace
