// The compact "%f" JSON form of the save text and the guarded reader.

#include "Data/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// picojson throws when a value is built from NaN or an infinity, so this helper takes finite
// numbers only.
picojson::value num(double v) { return picojson::value(v); }

TEST(JsonTextTest, NumbersAreWrittenWithSixDecimals) {
    // The six decimals are fixed: 1e-7 rounds to zero, a large number is written in full without
    // an exponent, and negative zero keeps its sign.
    const std::pair<double, const char*> cases[] = {
        {5, "5.000000"},       {19.5, "19.500000"},  {0, "0.000000"},
        {-2.25, "-2.250000"},  {1e-7, "0.000000"},   {123456789.123, "123456789.123000"},
        {-0.0, "-0.000000"}};
    for (const auto& c : cases) EXPECT_EQ(JsonText::serialize(num(c.first)), c.second) << c.first;
}

TEST(JsonTextTest, ObjectsAreCompactAndInKeyOrder) {
    picojson::object inner;
    inner["b"] = num(1);
    inner["a"] = picojson::value(true);
    picojson::object root;
    root["z"] = picojson::value(inner);
    // An empty key is legal and sorts before "m", "s" and "z", because picojson keeps an object in
    // a std::map and the order of insertion is lost.
    root[""] = picojson::value(picojson::object());
    root["m"] = picojson::value(picojson::array{num(2), picojson::value(), picojson::value(false)});
    root["s"] = picojson::value(std::string("q\"\\\n"));
    EXPECT_EQ(JsonText::serialize(picojson::value(root)),
              R"({"":{},"m":[2.000000,null,false],"s":"q\"\\\n","z":{"a":true,"b":1.000000}})");
}

TEST(JsonTextTest, WrittenTextReadsBackToTheSameValue) {
    const std::string text = R"({"a":[1.500000,{"b":"x"}],"c":-3.000000})";
    picojson::value v;
    ASSERT_EQ(JsonText::parse(v, text), "");
    EXPECT_EQ(JsonText::serialize(v), text);
}

TEST(JsonTextTest, OnlyTheFirstCompleteValueIsRead) {
    picojson::value v;
    EXPECT_EQ(JsonText::parse(v, R"({"a":1} trailing {"b":2})"), "");
    ASSERT_TRUE(v.is<picojson::object>());
    EXPECT_EQ(v.get<picojson::object>().size(), 1u);
}

TEST(JsonTextTest, SyntaxErrorsCarryTheLineAndTheRestOfIt) {
    picojson::value v;
    // The tab between 1 and 2 is dropped from the message, and the message stops before the line
    // feed, so "next" is not part of it.
    EXPECT_EQ(JsonText::parse(v, "{\"a\":1,\n\"b\":x1\t2}\nnext"), "syntax error at line 2 near: x12}");
    EXPECT_EQ(JsonText::parse(v, ""), "syntax error at line 1 near: ");
}

TEST(JsonTextTest, NumbersBeyondADoubleAreSyntaxErrorsNotCrashes) {
    picojson::value v;
    // The number is consumed whole before it is refused, so the reported rest starts at the comma
    // and not at 1e999.
    EXPECT_EQ(JsonText::parse(v, R"({"a":1e999,"b":2})"), "syntax error at line 1 near: ,\"b\":2}");
    EXPECT_EQ(JsonText::parse(v, "[-1e400]"), "syntax error at line 1 near: ]");
}

TEST(JsonTextTest, DeepNestingIsRefused) {
    // Arrays and objects both count: a deep text cannot exhaust the stack.
    for (const char* open : {"[", "{\"k\":"}) {
        std::string text;
        for (int i = 0; i < 100000; ++i) text += open;
        picojson::value v;
        EXPECT_NE(JsonText::parse(v, text), "") << open;
    }
    std::string ok;
    // Each round opens an object and an array, so 100 nested containers must still be accepted.
    for (int i = 0; i < 50; ++i) ok += "{\"k\":[";
    ok += "1";
    for (int i = 0; i < 50; ++i) ok += "]}";
    picojson::value v;
    EXPECT_EQ(JsonText::parse(v, ok), "");
}

TEST(JsonTextTest, NonFiniteNumbersBecomeZero) {
    // A finite number passes unchanged.
    EXPECT_EQ(JsonText::number(2.5).get<double>(), 2.5);
    EXPECT_EQ(JsonText::number(std::numeric_limits<double>::infinity()).get<double>(), 0.0);
    EXPECT_EQ(JsonText::number(-std::numeric_limits<double>::infinity()).get<double>(), 0.0);
    EXPECT_EQ(JsonText::number(std::numeric_limits<double>::quiet_NaN()).get<double>(), 0.0);
}

}  // namespace

namespace {

TEST(JsonTextTest, ALoneNumberBeyondADoubleIsASyntaxError) {
    picojson::value v;
    EXPECT_EQ(JsonText::parse(v, "\n2e400 rest\nmore"), "syntax error at line 2 near:  rest");
}

}  // namespace
