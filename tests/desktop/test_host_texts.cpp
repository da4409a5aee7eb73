// Every text the desktop host draws, wrapped as the overlay wraps it, in each language: the lines
// put back together are the text itself, each break taking one space or none, so no space is lost
// (words run together) and none is doubled or left at a line's edge.
#include "host_overlay.h"
#include "host_texts.h"

#include "Utils/LocalizedString.h"
#include "core/application.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using skyhop::HostText;

// The game's texts that reach the host's dialogs (their titles, messages and buttons).
const char* const kDialogKeys[] = {
    "STR_EXIT_TITLE",        "STR_EXIT_MSG",          "STR_EXIT_YES",         "STR_EXIT_NO",
    "STR_VIDEO_DIALOG",      "STR_VIDEO_DIALOG_YES",  "STR_VIDEO_DIALOG_NO",  "STR_VIDEO_DIALOG_OK",
    "STR_VIDEO_ERR_STOCK",   "STR_VIDEO_ERR_NETWORK", "STR_MODE_RELEASE_TIME", "STR_MODE_RELEASE_SCORE_HARD",
    "STR_DIALOG_OK",
};

std::map<std::string, std::string> gameTexts(const std::string& lang) {
    std::ifstream in(std::string(SKYHOP_TEST_ASSETS) + "/localized_" + lang, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> table;
    LocalizedStringParse(text, table);
    return table;
}

// The texts the host shows in the current language: its own (the height and time suffixes as the
// leaderboard puts them after a score), and the game's dialog texts.
std::vector<std::string> shownTexts(const std::string& lang) {
    std::vector<std::string> texts;
    for (int id = static_cast<int>(HostText::Ok); id <= static_cast<int>(HostText::Close); ++id) {
        const auto text = static_cast<HostText>(id);
        if (text == HostText::Metres || text == HostText::Seconds) {
            texts.push_back(skyhop::hostText(HostText::BoardNormal) + ": 123.45" + skyhop::hostText(text));
        } else if (text == HostText::SecondsLeft) {
            texts.push_back(skyhop::secondsLeftText(12));
        } else {
            texts.push_back(skyhop::hostText(text));
        }
    }
    texts.push_back(skyhop::hostText(HostText::Close) + " \u00d7");
    const auto table = gameTexts(lang);
    for (const char* key : kDialogKeys) {
        const auto it = table.find(key);
        EXPECT_NE(it, table.end()) << key << " in localized_" << lang;
        if (it != table.end()) texts.push_back(it->second);
    }
    return texts;
}

// What is wrong with lines as the wrapping of text; "" when they are sound.
std::string wrapFault(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (text.compare(at, line.size(), line) != 0) {
            return "line " + std::to_string(i + 1) + " \"" + line + "\" is not the text from \"" + text.substr(at) + "\"";
        }
        if (!line.empty() && (line.front() == ' ' || line.back() == ' ')) {
            return "line " + std::to_string(i + 1) + " \"" + line + "\" starts or ends with a space";
        }
        if (line.find("  ") != std::string::npos) return "line " + std::to_string(i + 1) + " \"" + line + "\" has a doubled space";
        at += line.size();
        // A break takes the one space or newline it happened at, or nothing (inside a word).
        if (i + 1 < lines.size() && at < text.size() && (text[at] == ' ' || text[at] == '\n')) ++at;
    }
    if (at != text.size()) return "the lines end before \"" + text.substr(at) + "\"";
    return "";
}

class HostTextWrapping : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { kit::Application::setLanguageOverride(GetParam()); }
    void TearDown() override { kit::Application::setLanguageOverride(""); }
};

TEST_P(HostTextWrapping, EveryTextKeepsItsSpacesAtEveryWidth) {
    ASSERT_FALSE(skyhop::hostTextLines("OK", 14.f, 200.f).empty()) << "no font for " << GetParam();
    for (const std::string& text : shownTexts(GetParam())) {
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find("  "), std::string::npos) << "a doubled space in \"" << text << "\"";
        EXPECT_TRUE(text.front() != ' ' && text.back() != ' ') << "a space at the edge of \"" << text << "\"";
        // The sizes the overlay draws in (banner, message, title, ad title), from a line wider
        // than the dialog's panel down to a few words a line.
        for (float size : {13.f, 14.f, 16.f, 22.f}) {
            for (float width = 40.f; width <= 320.f; width += 6.f) {
                const std::vector<std::string> lines = skyhop::hostTextLines(text, size, width);
                EXPECT_EQ(wrapFault(text, lines), "") << "size " << size << ", width " << width;
            }
        }
    }
}

TEST_P(HostTextWrapping, TheContinueQuestionBreaksBetweenWords) {
    // The width at which the English question breaks after "continue" lost the space after it.
    const std::string text = gameTexts(GetParam()).at("STR_VIDEO_DIALOG");
    bool wrapped = false;
    for (float width = 60.f; width <= 240.f; width += 1.f) {
        const std::vector<std::string> lines = skyhop::hostTextLines(text, 14.f, width);
        wrapped = wrapped || lines.size() > 1;
        std::string joined;  // as a reader takes the lines in: one word after the other
        for (const std::string& line : lines) joined += (joined.empty() ? "" : " ") + line;
        if (GetParam() == "en") {
            EXPECT_EQ(joined.find("continuefrom"), std::string::npos) << "width " << width;
            EXPECT_EQ(joined.find("videoand"), std::string::npos) << "width " << width;
        }
        EXPECT_EQ(wrapFault(text, lines), "") << "width " << width;
    }
    EXPECT_TRUE(wrapped);
}

INSTANTIATE_TEST_SUITE_P(Languages, HostTextWrapping, ::testing::Values("en", "ja", "ko"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
