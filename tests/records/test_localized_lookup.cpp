// Lookups through the process-wide table, in the language ctest gives this run (RECORDS_TEXT_LANG
// in the environment, "en" without it). The table is filled once per process, so each language is
// its own run of the program.

#include "Utils/LocalizedString.h"
#include "base/log.h"
#include "core/application.h"
#include "platform/file_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct LanguageExpectation {
    const char* file;
    const char* title;
    const char* ok;
};

std::string textLang() {
    const char* lang = std::getenv("RECORDS_TEXT_LANG");
    return lang && *lang ? lang : "en";
}

LanguageExpectation expectation() {
    const std::string lang = textLang();
    if (lang == "ja") return {"localized_ja", "スカイホップ", "はい"};
    if (lang == "ko") return {"localized_ko", "스카이홉", "확인"};
    return {"localized_en", "SkyHop", "OK"};
}

const std::string kFixtures = std::string(SKYHOP_TEST_SOURCE_DIR) + "/fixtures/texts";

// One sequence: the first lookups of the process happen here, so the order matters.
TEST(LocalizedLookupTest, LoadsTheDeviceLanguageOnceAndReturnsTheKeyWhenMissing) {
    const LanguageExpectation e = expectation();
    kit::Application::setLanguageOverride(textLang());
    EXPECT_EQ(LocalizedStringFileName(), e.file);

    // No language file where the assets are: every key shows as itself, and the file is tried
    // again at the next lookup.
    kit::FileUtils* files = kit::FileUtils::getInstance();
    files->setResourceRoot(kFixtures + "/missing");
    files->purge();
    const char* key = "STR_TITLE";
    {
        kit::ScopedLogCapture log;
        EXPECT_EQ(LocalizedString(key, nullptr), key);
        EXPECT_EQ(LocalizedString(key, nullptr), key);
        EXPECT_EQ(log.lines().size(), 1u);  // said once, not at every lookup
    }

    files->setResourceRoot(kFixtures);
    files->purge();
    EXPECT_STREQ(LocalizedString("STR_TITLE", nullptr), e.title);
    EXPECT_STREQ(LocalizedString("STR_DIALOG_OK", "a comment nobody reads"), e.ok);

    // The same text object every time: no copy per lookup.
    EXPECT_EQ(LocalizedString("STR_TITLE", nullptr), LocalizedString("STR_TITLE", nullptr));

    // A key no line defines comes back as the very pointer passed in.
    const char* missing = "STR_NOT_DEFINED_ANYWHERE";
    EXPECT_EQ(LocalizedString(missing, nullptr), missing);
    EXPECT_EQ(LocalizedString(nullptr, nullptr), nullptr);

    // Filled once: a later change of language has no effect.
    kit::Application::setLanguageOverride(textLang() == "ja" ? "ko" : "ja");
    EXPECT_STREQ(LocalizedString("STR_TITLE", nullptr), e.title);
    kit::Application::setLanguageOverride("");
}

TEST(LocalizedLookupTest, LanguageFileByLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"ja", "localized_ja"}, {"ja_JP.UTF-8", "localized_ja"}, {"ko", "localized_ko"},
        {"ko-KR", "localized_ko"}, {"en", "localized_en"},       {"fr", "localized_en"},
        {"zh", "localized_en"}};
    for (const auto& c : cases) {
        kit::Application::setLanguageOverride(c.first);
        EXPECT_EQ(LocalizedStringFileName(), c.second) << c.first;
    }
    kit::Application::setLanguageOverride("");
}

}  // namespace
