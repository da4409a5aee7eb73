/*
 * Checks the plist reader and writer: dictionaries to text and back, files, hand-written XML,
 * malformed input, values the format cannot carry, and the brace texts for points, sizes and
 * rects. Text goes through parse() into a tree of Ref objects, which str() and sameValue() then
 * inspect. The fixture keeps an AutoreleasePool alive for the length of a test, and the tests do
 * not release what create() or the parser hands them. The rejection tests for dictionaries look at
 * the returned value and also at the message reported or logged.
 */
#include "platform/plist.h"

#include "base/array.h"
#include "base/autorelease_pool.h"
#include "base/log.h"
#include "base/value.h"
#include "platform/file_utils.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

using namespace kit;
using test_support::TempDir;

namespace {

// Gives a marker instead of failing when the dictionary is null, the key is missing or the value
// has another class, so an expected empty string cannot be met by an absent entry.
std::string str(Dictionary* d, const char* key) {
    auto* s = d ? d->objectForKeyAs<String>(key) : nullptr;
    return s ? s->getString() : "<not a string>";
}

Dictionary* parse(const std::string& text) { return plist::parseDictionary(text.data(), text.size()); }

// Supplies a well-formed shell, so that a case built with it is wrong only in its body.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// Deep structural equality of two plist values.
::testing::AssertionResult sameValue(const Ref* a, const Ref* b, const std::string& where) {
    // The class of a picks the branch, and b must cast to that same class, so an Integer 5 and a
    // Double 5.0 count as different. The first mismatch returns at once with its path, for example
    // root.nested.deeper.list[2][0].
    if (auto* sa = dynamic_cast<const String*>(a)) {
        auto* sb = dynamic_cast<const String*>(b);
        if (sb && sb->getString() == sa->getString()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << where << ": string differs";
    }
    if (auto* ia = dynamic_cast<const Integer*>(a)) {
        auto* ib = dynamic_cast<const Integer*>(b);
        if (ib && ib->getValue() == ia->getValue()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << where << ": integer differs";
    }
    if (auto* da = dynamic_cast<const Double*>(a)) {
        auto* db = dynamic_cast<const Double*>(b);
        // Bit-exact, so -0.0 and the last digit of a double count.
        const double x = da->getValue(), y = db ? db->getValue() : 0.0;
        // A plain == would take -0.0 for 0.0. NaN goes through isnan because two NaNs may differ
        // in their bits. The test of db comes first, since y is only a filler 0.0 when b is no
        // Double.
        if (db && (std::memcmp(&x, &y, sizeof(double)) == 0 || (std::isnan(x) && std::isnan(y))))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << where << ": real differs";
    }
    if (auto* ba = dynamic_cast<const Bool*>(a)) {
        auto* bb = dynamic_cast<const Bool*>(b);
        if (bb && bb->getValue() == ba->getValue()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << where << ": bool differs";
    }
    if (auto* aa = dynamic_cast<const Array*>(a)) {
        auto* ab = dynamic_cast<const Array*>(b);
        // Equal counts are settled before the loop, so index i is valid in both arrays and surplus
        // elements in b cannot pass unseen.
        if (!ab || ab->count() != aa->count()) return ::testing::AssertionFailure() << where << ": array differs";
        for (size_t i = 0; i < aa->count(); ++i) {
            auto r = sameValue(aa->objectAtIndex(i), ab->objectAtIndex(i), where + "[" + std::to_string(i) + "]");
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (auto* xa = dynamic_cast<const Dictionary*>(a)) {
        auto* xb = dynamic_cast<const Dictionary*>(b);
        // Comparing the key lists first catches keys that only b has, which the walk over the
        // items of a would miss.
        if (!xb || xb->allKeys() != xa->allKeys()) return ::testing::AssertionFailure() << where << ": keys differ";
        for (const auto& kv : xa->items()) {
            auto r = sameValue(kv.second, xb->objectForKey(kv.first), where + "." + kv.first);
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << where << ": unknown type";
}

// Log lines are kept off stderr because some tests provoke errors on purpose; those tests read
// them through ScopedLogCapture.
class PlistTest : public ::testing::Test {
protected:
    void SetUp() override { setLogToStderr(false); }
    void TearDown() override { setLogToStderr(true); }
    AutoreleasePool pool;
};

TEST_F(PlistTest, RoundTripKeepsEveryTypeAndValueExactly) {
    Dictionary* d = Dictionary::create();
    d->setObject(String::create("plain"), "s");
    d->setObject(String::create(""), "empty");
    d->setObject(String::create("  padded  "), "padded");
    d->setObject(String::create(" \t\n "), "blank");
    d->setObject(String::create("a & b < c > d \"q\" 'a'"), "markup");
    // XML readers turn a bare CR or a CR LF pair into LF, so this survives only if the writer
    // escapes the CR.
    d->setObject(String::create("line\r\nnext\rlast"), "cr");
    // XML 1.0 has no legal form for these two control characters, not even a numeric reference,
    // yet they must come back. The literal is split because the hex escape would otherwise swallow
    // the e of end.
    d->setObject(String::create(std::string("ctl\x01\x1f" "end")), "control");
    d->setObject(String::create("★データ 한국어"), "utf8");
    // A raw ]]> is not allowed in XML text, so the writer has to escape it or break it up.
    d->setObject(String::create("]]> <![CDATA[ x"), "cdata-like");
    d->setObject(Integer::create(0), "zero");
    d->setObject(Integer::create(LLONG_MAX), "max");
    // The magnitude of LLONG_MIN is one more than LLONG_MAX, so a reader that parsed the digits
    // first and negated afterwards would overflow.
    d->setObject(Integer::create(LLONG_MIN), "min");
    d->setObject(Double::create(0.1), "tenth");
    d->setObject(Double::create(-0.0), "negzero");
    d->setObject(Double::create(1e-310), "subnormal");
    d->setObject(Double::create(1.7976931348623157e308), "big");
    d->setObject(Double::create(std::numeric_limits<double>::infinity()), "inf");
    // A whole-valued real must come back as Double, not Integer, even if its text has no decimal
    // point.
    d->setObject(Double::create(5.0), "five");
    d->setObject(Bool::create(true), "yes");
    d->setObject(Bool::create(false), "no");
    d->setObject(Array::create(), "emptyArray");
    d->setObject(Dictionary::create(), "emptyDict");
    d->setObject(String::create("key with <odd> & chars"), "k<&>\"ey");
    d->setObject(String::create("empty key"), "");

    Array* arr = Array::create();
    arr->addObject(Integer::create(1));
    arr->addObject(String::create("two"));
    Array* inner = Array::create();
    inner->addObject(Bool::create(true));
    inner->addObject(Dictionary::create());
    arr->addObject(inner);
    Dictionary* nested = Dictionary::create();
    nested->setObject(Double::create(2.5), "x");
    Dictionary* deeper = Dictionary::create();
    deeper->setObject(arr, "list");
    nested->setObject(deeper, "deeper");
    d->setObject(nested, "nested");

    const std::string text = plist::serialize(d);
    ASSERT_FALSE(text.empty());
    Dictionary* back = parse(text);
    ASSERT_NE(back, nullptr) << text;
    EXPECT_TRUE(sameValue(d, back, "root")) << text;
    // And the text is stable: writing what was read gives the same bytes.
    EXPECT_EQ(plist::serialize(back), text);
}

TEST_F(PlistTest, RoundTripThroughAFile) {
    TempDir dir;
    Dictionary* d = Dictionary::create();
    // Text that looks like a number must stay String: sameValue() would reject a 1 that came back
    // as Integer.
    d->setObject(String::create("1"), "appData_bannerEnable");
    d->setObject(String::create("2.500000"), "appData_rate");
    const std::string path = dir.path() + "data_1.plist";
    ASSERT_TRUE(plist::writeDictionaryToFile(d, path));
    Dictionary* back = plist::readDictionaryFromFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(sameValue(d, back, "root"));
}

TEST_F(PlistTest, ReadsFilesAsToolsWriteThem) {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" \"plist.dtd\">\n"
        "<!-- generated -->\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "  <key>frames</key>\n  <dict>\n"
        "    <key>a.png</key>\n    <dict>\n"
        "      <key>frame</key><string>{{2,4},{30,40}}</string>\n"
        "      <!-- a comment between entries -->\n"
        "      <key>rotated</key><false/>\n"
        "    </dict>\n  </dict>\n"
        "  <key>cdata</key><string><![CDATA[<raw & text>]]></string>\n"
        "  <key>mixed</key><string>a&amp;<![CDATA[b]]>c</string>\n"
        "  <key>selfclosed</key><string/>\n"
        "  <key>entity</key><string>&#x41;&#66;&lt;</string>\n"
        "  <key>when</key><date>2024-01-02T03:04:05Z</date>\n"
        "  <key>blob</key><data>\n  aGVs\n  bG8=\n</data>\n"
        "  <key>count</key><integer> +42 </integer>\n"
        "  <key>neg</key><integer>-7</integer>\n"
        "  <key>ratio</key><real>32</real>\n"
        "  <key>exp</key><real>-1.5e3</real>\n"
        "  <key>dup</key><string>first</string>\n"
        "  <key>dup</key><string>second</string>\n"
        "</dict>\n</plist>\n";
    Dictionary* d = parse(text);
    ASSERT_NE(d, nullptr);
    auto* frames = d->objectForKeyAs<Dictionary>("frames");
    ASSERT_NE(frames, nullptr);
    auto* a = frames->objectForKeyAs<Dictionary>("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(str(a, "frame"), "{{2,4},{30,40}}");
    ASSERT_NE(a->objectForKeyAs<Bool>("rotated"), nullptr);
    EXPECT_FALSE(a->objectForKeyAs<Bool>("rotated")->getValue());
    EXPECT_EQ(str(d, "cdata"), "<raw & text>");
    EXPECT_EQ(str(d, "mixed"), "a&bc");
    EXPECT_EQ(str(d, "selfclosed"), "");
    EXPECT_EQ(str(d, "entity"), "AB<");
    // A date arrives as a String with its text unchanged.
    EXPECT_EQ(str(d, "when"), "2024-01-02T03:04:05Z");
    // Data arrives as a String of the decoded bytes: aGVsbG8= is hello once the line break and
    // indents inside the base64 are skipped.
    EXPECT_EQ(str(d, "blob"), "hello");
    ASSERT_NE(d->objectForKeyAs<Integer>("count"), nullptr);
    EXPECT_EQ(d->objectForKeyAs<Integer>("count")->getValue(), 42);
    EXPECT_EQ(d->objectForKeyAs<Integer>("neg")->getValue(), -7);
    // The element name decides the class, so 32 without a decimal point is still a Double.
    EXPECT_EQ(d->objectForKeyAs<Double>("ratio")->getValue(), 32.0);
    EXPECT_EQ(d->objectForKeyAs<Double>("exp")->getValue(), -1500.0);
    EXPECT_EQ(str(d, "dup"), "second");

    // A bare <dict> root without the <plist> wrapper reads too.
    Dictionary* bare = parse("<dict><key>k</key><true/></dict>");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->objectForKeyAs<Bool>("k")->getValue());
}

TEST_F(PlistTest, BrokenInputIsRejectedWithALogLine) {
    // Five hundred arrays, properly closed, so the refusal can come only from a limit on depth and
    // not from bad XML.
    std::string deep;
    for (int i = 0; i < 500; ++i) deep += "<array>";
    for (int i = 0; i < 500; ++i) deep += "</array>";
    // Each input is paired with a fragment of the error it must produce, which keeps a case from
    // passing for the wrong reason. The integer of twenty nines, for instance, is all digits but
    // beyond LLONG_MAX, about 9.2e18, and must be refused, not clamped or wrapped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "empty"},
        {"not xml at all", "XML error"},
        {"<plist><dict><key>a</key><string>x</dict></plist>", "XML error"},
        {wrap("<array><string>x</string></array>"), "not <dict>"},
        {wrap("<string>x</string>"), "not <dict>"},
        {wrap("<dict/><dict/>"), "exactly one value"},
        {"<plist></plist>", "exactly one value"},
        {wrap("<dict><key>a</key></dict>"), "has no value"},
        {wrap("<dict><string>a</string><string>b</string></dict>"), "where a <key> belongs"},
        {wrap("<dict><key>a</key><float>1</float></dict>"), "unknown element <float>"},
        {wrap("<dict><key>a</key><integer>12x</integer></dict>"), "bad <integer>"},
        {wrap("<dict><key>a</key><integer></integer></dict>"), "bad <integer>"},
        {wrap("<dict><key>a</key><integer>1.5</integer></dict>"), "bad <integer>"},
        {wrap("<dict><key>a</key><integer>99999999999999999999</integer></dict>"), "bad <integer>"},
        {wrap("<dict><key>a</key><real>abc</real></dict>"), "bad <real>"},
        {wrap("<dict><key>a</key><real>1,5</real></dict>"), "bad <real>"},
        {wrap("<dict><key>a</key><true>yes</true></dict>"), "holds text"},
        {wrap("<dict><key>a</key><string><b/></string></dict>"), "holds an element"},
        {wrap("<dict>stray<key>a</key><true/></dict>"), "text inside <dict>"},
        {wrap("<dict><key>a</key><data>@@@@</data></dict>"), "bad character in <data>"},
        {wrap("<dict><key>a</key>" + deep + "</dict>"), "nesting too deep"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(plist::parseDictionary(c.first.data(), c.first.size(), &error), nullptr) << c.first;
        EXPECT_NE(error.find(c.second), std::string::npos) << "error \"" << error << "\" for " << c.first;
        // Begins after the first call, so the log line found must come from the second one, which
        // passes no error pointer. A new capture for each case keeps earlier lines from counting.
        ScopedLogCapture capture;
        EXPECT_EQ(parse(c.first), nullptr);
        EXPECT_TRUE(capture.contains("plist: cannot read a dictionary")) << c.first;
    }
    EXPECT_EQ(plist::parseDictionary(nullptr, 0), nullptr);

    ScopedLogCapture capture;
    EXPECT_EQ(plist::readDictionaryFromFile("/no/such/file.plist"), nullptr);
    EXPECT_TRUE(capture.contains("plist: file not found: /no/such/file.plist"));
}

class NotAPlistValue : public Ref {
public:
    NotAPlistValue() = default;
};

TEST_F(PlistTest, WhatAPlistCannotHoldIsRefusedNotDropped) {
    TempDir dir;
    const std::string path = dir.path() + "keep.plist";
    dir.write("keep.plist", "old content");

    Dictionary* withNul = Dictionary::create();
    // The length 3 is needed because the constructor without it would stop at the NUL and store
    // just the letter a.
    withNul->setObject(String::create(std::string("a\0b", 3)), "nul");
    Dictionary* withForeign = Dictionary::create();
    auto* foreign = new NotAPlistValue();
    Dictionary* inner = Dictionary::create();
    inner->setObject(foreign, "thing");
    // inner holds its own reference by now, so dropping the one from new leaves inner as the sole
    // owner.
    foreign->release();
    withForeign->setObject(inner, "inner");
    Dictionary* cyclic = Dictionary::create();
    Array* loop = Array::create();
    cyclic->setObject(loop, "loop");
    // cyclic holds loop and loop holds cyclic, so a writer that followed children without a check
    // would never finish.
    loop->addObject(cyclic);

    for (Dictionary* bad : {withNul, withForeign, cyclic}) {
        ScopedLogCapture capture;
        EXPECT_EQ(plist::serialize(bad), "");
        EXPECT_TRUE(capture.contains("plist: cannot write the dictionary"));
        // Refusal must leave the target as it was: a file that already exists keeps its old
        // content whole.
        EXPECT_FALSE(plist::writeDictionaryToFile(bad, path));
        EXPECT_EQ(test_support::readFile(path), "old content");
    }
    // The log line says where the bad value sits.
    ScopedLogCapture capture;
    plist::serialize(withForeign);
    EXPECT_TRUE(capture.contains("under key \"thing\""));
    loop->items().clear();  // break the cycle so both are freed
}

TEST_F(PlistTest, PointSizeAndRectTexts) {
    struct Case {
        std::string text;
        bool ok;
        Vec2 p;
    };
    // Spaces are allowed around numbers and braces, and the whole text must be used up: {1,2}x
    // fails on its last character.
    const std::vector<Case> points = {
        {"{1,2}", true, {1, 2}},
        {"{ -3.5 , 4e1 }", true, {-3.5f, 40}},
        {" {0,0} ", true, {0, 0}},
        {"{+1,-2}", true, {1, -2}},
        {"{1,2", false, {}},
        {"1,2", false, {}},
        {"{1;2}", false, {}},
        {"{1,2}x", false, {}},
        {"{a,2}", false, {}},
        {"{}", false, {}},
        {"", false, {}},
    };
    for (const auto& c : points) {
        // The start value 99, 99 shows whether a failed parse wrote to the output; p matters only
        // in the cases that succeed.
        Vec2 v(99, 99);
        EXPECT_EQ(plist::parsePoint(c.text, &v), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(v, c.p) << c.text;
        else EXPECT_EQ(v, Vec2(99, 99)) << c.text;
    }
    Size s;
    EXPECT_TRUE(plist::parseSize("{64,32}", &s));
    EXPECT_EQ(s, Size(64, 32));
    Rect r;
    EXPECT_TRUE(plist::parseRect("{{2,4},{30,40}}", &r));
    EXPECT_EQ(r, Rect(2, 4, 30, 40));
    EXPECT_TRUE(plist::parseRect("{ {2, 4} , {30, 40} }", &r));
    EXPECT_FALSE(plist::parseRect("{{2,4},{30,40}", &r));
    EXPECT_FALSE(plist::parseRect("{2,4,30,40}", &r));
    EXPECT_FALSE(plist::parseRect("{{2,4}{30,40}}", &r));
}

}  // namespace
