// The application object's hooks and the device language.

#include "core/application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace kit;

namespace {

// Counts the calls to each hook; launchResult lets a test make the launch fail.
class TestApp : public Application {
public:
    bool launchResult = true;
    int launches = 0, backgrounds = 0, foregrounds = 0;
    bool applicationDidFinishLaunching() override {
        ++launches;
        return launchResult;
    }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
};

TEST(ApplicationTest, TheAppRegistersItselfAndCallsEachHookOncePerChange) {
    // Holds only while no other Application object is alive in the process. The constructor
    // registers the object and the destructor clears it again, which the inner block below relies
    // on.
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_EQ(app.run(), 0);
        // A second run still reports success, but does not launch again.
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.launches, 1) << "launched once";
        app.enterBackground();
        app.enterBackground();
        EXPECT_TRUE(app.isInBackground());
        app.enterForeground();
        app.enterForeground();
        EXPECT_EQ(app.backgrounds, 1);
        EXPECT_EQ(app.foregrounds, 1);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    TestApp failing;
    failing.launchResult = false;
    // A launch that returns false turns into exit code 1.
    EXPECT_EQ(failing.run(), 1);
}

TEST(ApplicationTest, LanguageComesFromTheOverrideThenLang) {
    struct Case {
        const char* code;
        LanguageType language;
    };
    // The language part is compared as a whole and without regard to case: "JA-jp" is Japanese,
    // but "jav" is not. An empty or unknown code falls back to English.
    for (const Case& c : {Case{"ja", LanguageType::JAPANESE}, Case{"ja_JP.UTF-8", LanguageType::JAPANESE},
                          Case{"JA-jp", LanguageType::JAPANESE}, Case{"ko_KR.UTF-8", LanguageType::KOREAN},
                          Case{"ko", LanguageType::KOREAN}, Case{"en_US.UTF-8", LanguageType::ENGLISH},
                          Case{"C", LanguageType::ENGLISH}, Case{"", LanguageType::ENGLISH},
                          Case{"fr_FR@euro", LanguageType::FRENCH}, Case{"jav", LanguageType::ENGLISH}})
        EXPECT_EQ(Application::languageFromCode(c.code), c.language) << c.code;
    EXPECT_EQ(static_cast<int>(LanguageType::JAPANESE), 9) << "the game compares with 9";

    // The override beats the device language, so it has to be empty before the locale alone can be
    // tested.
    Application::setLanguageOverride("");
    Application::setDeviceLanguage("ko_KR.UTF-8");
    EXPECT_EQ(Application::getCurrentLanguage(), LanguageType::KOREAN);
    EXPECT_EQ(Application::getCurrentLanguageCode(), "ko");
    Application::setDeviceLanguage("");
    EXPECT_EQ(Application::getCurrentLanguage(), LanguageType::ENGLISH);

    const char* argv[] = {"skyhop", "--headless", "--lang", "ja"};
    EXPECT_TRUE(Application::applyCommandLine(4, argv));
    // A locale other than the override, so that the result shows which of the two was used.
    Application::setDeviceLanguage("ko_KR.UTF-8");
    EXPECT_EQ(Application::getCurrentLanguage(), LanguageType::JAPANESE) << "--lang wins over the locale";
    const char* argv2[] = {"skyhop", "--lang=en"};
    EXPECT_TRUE(Application::applyCommandLine(2, argv2));
    EXPECT_EQ(Application::getCurrentLanguageCode(), "en");
    const char* argv3[] = {"skyhop", "--lang"};
    EXPECT_FALSE(Application::applyCommandLine(2, argv3)) << "no value";

    // Both settings are static and would outlive this test, so they are emptied for the tests that
    // follow.
    Application::setLanguageOverride("");
    Application::setDeviceLanguage("");
}

}  // namespace
