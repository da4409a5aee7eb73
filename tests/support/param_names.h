#pragma once
// Readable, stable names for the cases of parameterised suites: ctest names a case by what this
// gives (no memory dumps, no pointers), so -R can pick it and a name is the same on every clone.

#include <gtest/gtest.h>

#include <string>

namespace test_support {

/// Text as a test name: letters and digits kept, every other run of characters one '_', none at
/// either end; "empty" when nothing is left.
inline std::string testName(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (keep) out.push_back(c);
        else if (!out.empty() && out.back() != '_') out.push_back('_');
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "empty" : out;
}

/// The case's position and a description, for tables whose rows have no name of their own (the
/// position keeps rows that read alike apart).
inline std::string numberedName(size_t index, const std::string& text) {
    return std::to_string(index) + "_" + testName(text);
}

/// A name generator for rows with a `name` member.
struct ByName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return testName(info.param.name);
    }
};

/// A name generator for rows that are texts themselves (const char*, std::string).
struct ByText {
    template <class Text>
    std::string operator()(const ::testing::TestParamInfo<Text>& info) const {
        return testName(info.param);
    }
};

}  // namespace test_support
