// The language file parser, step by step, and the lookup that returns the key when it has no text.

#include "Utils/LocalizedString.h"
#include "platform/file_utils.h"
#include "temp_dir.h"
#include "param_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Table = std::map<std::string, std::string>;

// One input text with the whole table it must give. The suite's name generator uses name as the
// test's suffix, so it must be unique and hold only letters, digits and underscores, as GoogleTest
// requires.
struct ParseCase {
    const char* name;
    std::string text;
    // Compared whole, so an entry too many fails just as a missing one does. Its size is also the
    // expected return value.
    Table expected;
};

class ParserTest : public ::testing::TestWithParam<ParseCase> {};

// Each case starts from an empty table, so the count returned must equal the table's size. It
// counts entries added, not lines read: FirstDefinitionWins has two lines for K and expects 1.
TEST_P(ParserTest, ReadsLinesAsTheFileSyntaxSays) {
    const ParseCase& c = GetParam();
    Table table;
    const int added = LocalizedStringParse(c.text, table);
    EXPECT_EQ(table, c.expected);
    EXPECT_EQ(added, static_cast<int>(c.expected.size()));
}

// The less obvious results follow from the order of trimming. The character just before the equals
// sign is dropped: a space in the usual form, the closing quote in "K"=, but the C of ABC=, which
// leaves AB. At the end of a line semicolons go before quotes, so v";"; becomes v";" and then v";.
// A carriage return is the last character of its line, so the semicolon and quote before it are no
// longer trailing and stay. In two backslashes and an n, the first backslash pairs with nothing
// and stays, and the second makes the line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserTest,
    ::testing::Values(
        ParseCase{"StandardLine", "\"STR_DIALOG_OK\" = \"OK\";\n", {{"STR_DIALOG_OK", "OK"}}},
        ParseCase{"SeveralLinesLastWithoutLineFeed", "\"A\" = \"1\";\n\"B\" = \"2\";", {{"A", "1"}, {"B", "2"}}},
        ParseCase{"WebAddressLineIsACommentLine", "\"URL\" = \"http://example.com\";\n\"B\" = \"2\";\n",
                  {{"B", "2"}}},
        ParseCase{"BlockCommentMarkers", "/* head\n\"A\" = \"1\"; /* note */\n*/\n\"B\" = \"x*/y\";\n\"C\" = \"3\";\n",
                  {{"C", "3"}}},
        ParseCase{"LoneSlashOrStarIsText", "\"A\" = \"a/b*c\";\n", {{"A", "a/b*c"}}},
        ParseCase{"NoEqualsSign", "\"A\" \"1\";\njust text\n\n", {}},
        ParseCase{"KeyWithoutSpaceLosesItsLastCharacter", "ABC=\"x\";\n", {{"AB", "x"}}},
        ParseCase{"EqualsAtTheStart", "=\"x\";\n", {{"", "x"}}},
        ParseCase{"OnlyTheFirstEqualsSplits", "\"K\" = \"a=b\";\n", {{"K", "a=b"}}},
        ParseCase{"InnerQuoteStays", "\"K\" = \"A\"B\";\n", {{"K", "A\"B"}}},
        ParseCase{"InnerQuoteOfTheKeyStays", "\"K\"K\" = \"v\";\n", {{"K\"K", "v"}}},
        // Semicolons go first, then quotes, each run once: a semicolon before the last quote stays.
        ParseCase{"SemicolonsThenQuotesOnce", "\"K\" = \"v\";\";\n", {{"K", "v\";"}}},
        ParseCase{"NoSpaceBeforeTheEqualsSign", "\"K\"= \"v\";\n", {{"K", "v"}}},
        ParseCase{"LoneEqualsSign", "=\n", {{"", ""}}},
        ParseCase{"OneCharacterLine", "/\n*\n", {}},
        ParseCase{"AllTrailingQuotesGo", "\"K\" = \"\"\"v\"\"\";\n", {{"K", "v"}}},
        ParseCase{"SpacesBeforeTheSemicolonKeepTheQuote", "\"K\" = \"x\" ;\n", {{"K", "x\" "}}},
        ParseCase{"TabsAndSpacesTrimmed", "\t \"K\"\t= \t\"v\";\t \n", {{"K", "v"}}},
        ParseCase{"SpacesInsideTheTextStay", "\"K\" = \"  two  words  \";\n", {{"K", "  two  words  "}}},
        ParseCase{"SeveralSemicolonsGo", "\"K\" = \"v\";;;\n", {{"K", "v"}}},
        ParseCase{"CarriageReturnStays", "\"K\" = \"v\";\r\n\"L\" = \"w\";\r\n", {{"K", "v\";\r"}, {"L", "w\";\r"}}},
        ParseCase{"BackslashNIsALineBreak", "\"K\" = \"a\\nb\\n\";\n", {{"K", "a\nb\n"}}},
        ParseCase{"LoneBackslashStays", "\"K\" = \"a\\b\\\";\n", {{"K", "a\\b\\"}}},
        ParseCase{"PairsLeftToRight", "\"K\" = \"\\\\n\";\n", {{"K", "\\\n"}}},
        ParseCase{"FirstDefinitionWins", "\"K\" = \"first\";\n\"K\" = \"second\";\n", {{"K", "first"}}},
        ParseCase{"EmptyText", "\"K\" = \"\";\n", {{"K", ""}}},
        ParseCase{"Utf8Text", "\"K\" = \"はい\";\n", {{"K", "はい"}}},
        ParseCase{"EmptyFile", "", {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Here the table is not empty at the start, so the count and the table's size differ: K is already
// there and keeps its text, L is new, and the result is 1 although the table ends with two
// entries.
TEST(ParserTest, EarlierEntriesOfTheTableWin) {
    Table table{{"K", "kept"}};
    EXPECT_EQ(LocalizedStringParse("\"K\" = \"new\";\n\"L\" = \"l\";\n", table), 1);
    EXPECT_EQ(table.at("K"), "kept");
    EXPECT_EQ(table.at("L"), "l");
}

}  // namespace

// --- the game's language files ---------------------------------------------------------------------

namespace {

// Every key the game looks up.
const char* const kGameKeys[] = {
    "FILE_CMM_PARTS_1_PLIST", "FILE_CMM_PARTS_1_PNG", "FILE_GAME_PARTS_1_PLIST", "FILE_GAME_PARTS_1_PNG",
    "FILE_GAME_PARTS_2_PLIST", "FILE_GAME_PARTS_2_PNG", "FILE_GAME_PARTS_3_PLIST", "FILE_GAME_PARTS_3_PNG",
    "FILE_STD_PARTS_1_PLIST", "FILE_STD_PARTS_1_PNG", "STR_EXIT_TITLE", "STR_EXIT_MSG", "STR_EXIT_YES",
    "STR_EXIT_NO", "STR_VIDEO_DIALOG", "STR_VIDEO_DIALOG_YES", "STR_VIDEO_DIALOG_NO", "STR_VIDEO_DIALOG_OK",
    "STR_VIDEO_ERR_STOCK", "STR_VIDEO_ERR_NETWORK", "STR_MODE_RELEASE_TIME", "STR_MODE_RELEASE_SCORE_HARD",
    "STR_DIALOG_OK", "STR_TITLE", "STR_MODE_SCORE_NORMAL", "STR_MODE_SCORE_HARD", "STR_MODE_TIME", "STR_COLON",
    "STR_SNS_COMMENT", "STR_SNS_HASH"};

// The parameter is a language file's name without a folder, looked up in the assets folder.
class GameLanguageFileTest : public ::testing::TestWithParam<const char*> {};

// Runs a real language file through the same parser as the cases above, then checks every key of
// kGameKeys, so a key added to that list must be defined in each language file present.
TEST_P(GameLanguageFileTest, DefinesEveryKeyAndNamesExistingSheets) {
    const std::string dir = std::string(SKYHOP_TEST_ASSETS) + "/";
    const std::string text = kit::FileUtils::getInstance()->getStringFromFile(dir + GetParam());
    // A missing file and an empty one look alike here, and both skip the test instead of failing
    // it.
    if (text.empty()) GTEST_SKIP() << "no " << GetParam() << " in " << dir;
    Table table;
    LocalizedStringParse(text, table);
    for (const char* key : kGameKeys) {
        auto it = table.find(key);
        // ASSERT, because the iterator is dereferenced right after. The first missing key
        // therefore ends the check of this file, while the EXPECT checks below let the remaining
        // keys run.
        ASSERT_NE(it, table.end()) << GetParam() << ": " << key;
        EXPECT_FALSE(it->second.empty()) << GetParam() << ": " << key;
        // A file's text is a line of its own: a carriage return would end up on screen.
        EXPECT_EQ(it->second.find('\r'), std::string::npos) << GetParam() << ": " << key;
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // FILE_CMM_PARTS_1_PNG passes, a key with FILE_ further in does not.
        if (std::string(key).rfind("FILE_", 0) == 0) {
            // The text of a FILE_ key is itself a file name relative to the assets. Finding it
            // either under hd/ or directly in the folder is enough.
            EXPECT_TRUE(test_support::fileExists(dir + "hd/" + it->second) || test_support::fileExists(dir + it->second))
                << GetParam() << ": " << key << " = " << it->second;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, GameLanguageFileTest,
                         ::testing::Values("localized_en", "localized_ja", "localized_ko"),
    test_support::ByText());

}  // namespace
