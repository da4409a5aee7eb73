/*
 * Takes kit::Image from raw RGBA bytes to PNG and JPEG and back, and covers size probing, file
 * lookup, bad input and in-place pixel edits. The round-trip tests save one Image into a TempDir
 * and load a second from the file, so the result can come only from what was encoded. The lookup
 * and bad-input tests change process-wide state, the FileUtils singleton and logging to stderr,
 * and put it back as their last step.
 */
#include "platform/image.h"

#include "base/log.h"
#include "platform/file_utils.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using kit::Image;
using test_support::TempDir;

namespace {

// A 5 x 3 picture whose every pixel differs, with a few transparent ones.
std::vector<uint8_t> testPixels(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are packed without padding, so pixel (1,2) of a picture 5 wide starts at (2 * 5
            // + 1) * 4 = 44. A width above 6 would wrap x * 50 in its byte.
            uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            p[0] = static_cast<uint8_t>(x * 50);
            p[1] = static_cast<uint8_t>(y * 80);
            p[2] = static_cast<uint8_t>(x * y * 10 + 5);
            p[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : 255 - x * 10);
        }
    return px;
}

TEST(ImageTest, PngRoundTripIsExactAndSizeIsReadFromTheHeader) {
    TempDir dir;
    const int w = 5, h = 3;
    const auto px = testPixels(w, h);
    Image img;
    ASSERT_TRUE(img.initWithRawRGBA(w, h, px.data()));
    EXPECT_TRUE(img.hasTransparency());
    const std::string path = dir.path() + "shot.png";
    ASSERT_TRUE(img.savePNG(path));

    int rw = 0, rh = 0;
    ASSERT_TRUE(Image::readImageSize(path, &rw, &rh));
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);

    Image back;
    ASSERT_TRUE(back.initWithFile(path));
    ASSERT_EQ(back.getWidth(), w);
    ASSERT_EQ(back.getHeight(), h);
    ASSERT_EQ(back.getDataLen(), px.size());
    // Colour under zero alpha counts too: pixel (1,2) is 50, 160, 25, 0 and must not come back
    // black.
    EXPECT_EQ(std::vector<uint8_t>(back.getData(), back.getData() + back.getDataLen()), px);

    const auto bytes = img.encodePNG();
    ASSERT_TRUE(Image::readImageSize(bytes.data(), bytes.size(), &rw, &rh));
    EXPECT_EQ(rw, w);
}

TEST(ImageTest, JpegKeepsColoursApproximatelyAndDropsAlpha) {
    TempDir dir;
    const int w = 16, h = 16;
    std::vector<uint8_t> px(w * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 200;
        px[i + 1] = 100;
        px[i + 2] = 50;
        px[i + 3] = 128;
    }
    Image img;
    ASSERT_TRUE(img.initWithRawRGBA(w, h, px.data()));
    const std::string path = dir.path() + "screenshot.jpg";
    ASSERT_TRUE(img.saveJPEG(path, 90));
    Image back;
    ASSERT_TRUE(back.initWithFile(path));
    ASSERT_EQ(back.getWidth(), w);
    for (size_t i = 0; i < back.getDataLen(); i += 4) {
        // JPEG is lossy, hence the allowance of 4 even on a flat colour. The colours are expected
        // as given, not scaled by the alpha of 128, which would bring red down to about 100.
        EXPECT_NEAR(back.getData()[i], 200, 4);
        EXPECT_NEAR(back.getData()[i + 1], 100, 4);
        EXPECT_NEAR(back.getData()[i + 2], 50, 4);
        EXPECT_EQ(back.getData()[i + 3], 255);
    }
    EXPECT_FALSE(back.hasTransparency());
}

TEST(ImageTest, ResolvesNamesThroughTheHdFolder) {
    TempDir dir;
    auto* fu = kit::FileUtils::getInstance();
    fu->resetToDefaults();
    fu->setResourceRoot(dir.path());
    fu->setSearchResolutionsOrder({"hd"});
    Image small, large;
    ASSERT_TRUE(small.initWithRawRGBA(2, 2, nullptr));
    ASSERT_TRUE(large.initWithRawRGBA(4, 4, nullptr));
    kit::FileUtils::createDirectories(dir.path() + "hd");
    ASSERT_TRUE(small.savePNG(dir.path() + "pic.png"));
    ASSERT_TRUE(large.savePNG(dir.path() + "hd/pic.png"));
    int w = 0, h = 0;
    // The bare name exists both in the root (2 x 2) and in hd (4 x 4), so a width of 4 shows that
    // the hd picture wins.
    ASSERT_TRUE(Image::readImageSize("pic.png", &w, &h));
    EXPECT_EQ(w, 4);
    Image loaded;
    ASSERT_TRUE(loaded.initWithFile("pic.png"));
    EXPECT_EQ(loaded.getHeight(), 4);
    fu->resetToDefaults();
}

TEST(ImageTest, BadPicturesFailCleanly) {
    TempDir dir;
    kit::setLogToStderr(false);
    kit::ScopedLogCapture capture;
    Image img;
    EXPECT_FALSE(img.initWithFile(dir.path() + "missing.png"));
    EXPECT_TRUE(capture.contains("Image: file not found"));
    // Opens with the genuine PNG signature, so a look at the first eight bytes alone would accept
    // it.
    dir.write("bad.png", "\x89PNG\r\n\x1a\nnot really");
    EXPECT_FALSE(img.initWithFile(dir.path() + "bad.png"));
    EXPECT_TRUE(capture.contains("Image: cannot decode"));
    EXPECT_TRUE(img.isEmpty());
    EXPECT_EQ(img.getWidth(), 0);
    int w = -1, h = -1;
    EXPECT_FALSE(Image::readImageSize(dir.path() + "bad.png", &w, &h));
    EXPECT_EQ(w, -1);
    // A header that claims a giant picture is refused before decoding.
    Image huge;
    ASSERT_TRUE(huge.initWithRawRGBA(1, 1, nullptr));
    auto png = huge.encodePNG();
    // A PNG keeps its width in bytes 16 to 19, high byte first, after 8 of signature, 4 of chunk
    // length and 4 of chunk type. The check keeps the patch inside the buffer.
    ASSERT_GT(png.size(), 24u);
    png[16] = 0x00; png[17] = 0x10; png[18] = 0x00; png[19] = 0x00;  // width 1048576
    EXPECT_FALSE(img.initWithData(png.data(), png.size()));
    EXPECT_FALSE(img.initWithRawRGBA(0, 5, nullptr));
    EXPECT_FALSE(Image().savePNG(dir.path() + "empty.png"));
    kit::setLogToStderr(true);
}

TEST(ImageTest, PremultiplyAndFlip) {
    const uint8_t px[] = {200, 100, 50, 128, 10, 20, 30, 255,   // row 0
                          255, 255, 255, 0, 1, 2, 3, 4};        // row 1
    Image img;
    ASSERT_TRUE(img.initWithRawRGBA(2, 2, px));
    img.premultiplyAlpha();
    const uint8_t* d = img.getData();
    EXPECT_EQ(d[0], 100);  // 200 * 128 / 255 rounded
    EXPECT_EQ(d[1], 50);
    EXPECT_EQ(d[2], 25);
    EXPECT_EQ(d[3], 128);
    EXPECT_EQ(d[4], 10);   // opaque stays
    EXPECT_EQ(d[8], 0);    // transparent goes black
    img.flipVertically();
    // A row is 2 * 4 = 8 bytes, so the old row 1, now black, begins at 0 and the old row 0 at 8.
    EXPECT_EQ(img.getData()[0], 0);
    EXPECT_EQ(img.getData()[8], 100);
}

}  // namespace
