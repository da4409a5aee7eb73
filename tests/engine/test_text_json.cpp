// The readers' shared helpers: strict whole-text numbers, trimming, and JSON without a throw.
#include "base/json.h"
#include "base/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(TextTest, TrimTakesBlanksOffBothEndsOnly) {
    // Tabs, carriage returns and newlines count as blanks, while the ones between a and b stay.
    EXPECT_EQ(kit::text::trim(" \t\r\n a b \n"), "a b");
    EXPECT_EQ(kit::text::trim(" \t "), "");
    EXPECT_EQ(kit::text::trim(""), "");
}

TEST(TextTest, IntegersAreWholeDecimalTexts) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    };
    // The two long texts sit on either side of the largest signed 64-bit value: ...807 is read,
    // ...808 is refused rather than clamped or wrapped.
    for (const Case& c : {Case{"42", true, 42}, Case{" +7\n", true, 7}, Case{"-3", true, -3},
                          Case{"9223372036854775807", true, 9223372036854775807LL},
                          Case{"9223372036854775808", false, 0}, Case{"", false, 0}, Case{"+", false, 0},
                          Case{"4 2", false, 0}, Case{"42x", false, 0}, Case{"0x10", false, 0},
                          Case{"1.0", false, 0}, Case{"++1", false, 0}}) {
        // No row expects -99, so a parser that wrote to v before refusing the text would be
        // caught.
        long long v = -99;
        EXPECT_EQ(kit::text::parseInteger(c.text, &v), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : -99) << "a refused text leaves the value: " << c.text;
    }
}

TEST(TextTest, NumbersAreWholeTextsAndOutOfRangeOnlyWhenAsked) {
    double v = 0;
    EXPECT_TRUE(kit::text::parseNumber(" +2.5e1 ", &v));
    EXPECT_EQ(v, 25.0);
    EXPECT_TRUE(kit::text::parseNumber("-0.125", &v));
    EXPECT_EQ(v, -0.125);
    for (const char* bad : {"", " ", "1.5.", "1,5", "e5", "--1", "2 3"}) EXPECT_FALSE(kit::text::parseNumber(bad, &v)) << bad;
    EXPECT_FALSE(kit::text::parseNumber("1e999", &v));
    // The third argument accepts a number too large for a double; the same text was refused one
    // line earlier without it.
    EXPECT_TRUE(kit::text::parseNumber("1e999", &v, true));
    EXPECT_FALSE(kit::text::parseNumber("1e999x", &v, true)) << "junk stays junk";
}

TEST(JsonTest, ReadsAValueAndSaysWhereItEnded) {
    picojson::value v;
    const std::string text = "{\"a\":[1,2]} tail";
    const kit::json::ParseResult r = kit::json::parse(v, text);
    ASSERT_TRUE(r.ok()) << r.error;
    // r.end is an iterator into text, so the text has to be a named string that outlives the
    // result.
    EXPECT_EQ(std::string(r.end, text.end()), " tail");
    EXPECT_EQ(v.get("a").get<picojson::array>().size(), 2u);
}

TEST(JsonTest, NumbersBeyondADoubleAndDeepNestingFailWithoutAThrow) {
    // A double ends near 1.8e308, so 2e308 is just past it. The nested cases show that the flag
    // survives the way out of arrays and objects.
    for (const std::string& text : {std::string("1e999"), std::string("[1,-1e400]"), std::string("{\"x\":{\"y\":2e308}}")}) {
        picojson::value v;
        const kit::json::ParseResult r = kit::json::parse(v, text);
        EXPECT_TRUE(r.numberOutOfRange) << text;
        EXPECT_FALSE(r.ok()) << text;
    }
    // Five brackets are five levels: a limit of 5 passes and 4 fails, so the limit itself is still
    // allowed.
    const std::string deepArrays = std::string(5, '[') + std::string(5, ']');
    const std::string deepObjects = "{\"a\":{\"a\":{\"a\":{\"a\":1}}}}";
    picojson::value v;
    EXPECT_TRUE(kit::json::parse(v, deepArrays, 5).ok());
    EXPECT_FALSE(kit::json::parse(v, deepArrays, 4).ok());
    EXPECT_TRUE(kit::json::parse(v, deepObjects, 4).ok());
    EXPECT_FALSE(kit::json::parse(v, deepObjects, 3).ok()) << "objects count like arrays";
    // This call relies on the default limit. A parser that recursed once for each bracket could
    // exhaust the stack here instead of returning an error.
    const std::string tooDeep(100000, '[');
    EXPECT_FALSE(kit::json::parse(v, tooDeep).ok());
}

}  // namespace
