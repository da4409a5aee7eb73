// What the desktop program takes from its environment: the assets, the player's data folder and
// the sound. The engine reads none of it; the program hands it over at start.
#include "desktop_options.h"
#include "process_environment.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets the variables of one case and puts the old values back afterwards.
class ScopedEnvironment {
public:
    // Records each variable's value before the case changes it. An unset variable is saved as
    // nullopt and an empty one as "", so the destructor can tell them apart. The text is copied
    // because a later setenv may invalidate the pointer from getenv.
    explicit ScopedEnvironment(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& n : names_) {
            const char* v = std::getenv(n.c_str());
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    // Runs even when a failed ASSERT leaves the test early. Only the names given to the
    // constructor are restored, so a variable changed through set() but not listed there would
    // leak into later tests.
    ~ScopedEnvironment() {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (saved_[i]) ::setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
            else ::unsetenv(names_[i].c_str());
        }
    }
    // A null value removes the variable, while "" leaves it set but empty; the cases need both
    // states.
    void set(const char* name, const char* value) {
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }

private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
};

TEST(HostEnvironmentTest, WritableFolderFromEnvironment) {
    ScopedEnvironment env({"SKYHOP_DATA_DIR", "XDG_DATA_HOME", "HOME"});
    test_support::TempDir root;
    const std::string r = root.path();
    // Null means unset and "" means set but empty. The expected path is relative to the temporary
    // root.
    struct Case {
        const char* data;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // The rows go down the order of precedence: SKYHOP_DATA_DIR is taken as it is, XDG_DATA_HOME
    // gets skyhop/ appended, and HOME gets .local/share/skyhop/.
    const std::vector<Case> cases = {
        {"data/a/b", "xdg", "home", "data/a/b/"},
        {nullptr, "xdg", "home", "xdg/skyhop/"},
        {nullptr, nullptr, "home", "home/.local/share/skyhop/"},
        {"", "", "home2", "home2/.local/share/skyhop/"},  // empty values count as unset
    };
    for (const auto& c : cases) {
        // Puts a value below the root, so "xdg" becomes r + "xdg", but keeps "" empty; prefixing
        // it would turn the empty case into a real folder.
        auto under = [&](const char* v) { return v ? (v[0] ? r + v : std::string()) : std::string(); };
        env.set("SKYHOP_DATA_DIR", c.data ? under(c.data).c_str() : nullptr);
        env.set("XDG_DATA_HOME", c.xdg ? under(c.xdg).c_str() : nullptr);
        env.set("HOME", under(c.home).c_str());
        EXPECT_EQ(skyhop::readHostEnvironment().writablePath, r + c.expected);
    }
    // A relative XDG_DATA_HOME is invalid and ignored.
    env.set("SKYHOP_DATA_DIR", nullptr);
    env.set("XDG_DATA_HOME", "relative/dir");
    env.set("HOME", (r + "home3").c_str());
    // HOME changes to home3 here, so the expected path can't come from a value left by the loop.
    EXPECT_EQ(skyhop::readHostEnvironment().writablePath, r + "home3/.local/share/skyhop/");
}

TEST(HostEnvironmentTest, AssetsSoundAndLocale) {
    ScopedEnvironment env({"SKYHOP_ASSETS", "SKYHOP_AUDIO", "LANG"});
    env.set("LANG", nullptr);
    env.set("SKYHOP_ASSETS", nullptr);
    env.set("SKYHOP_AUDIO", nullptr);
    const skyhop::HostEnvironment plain = skyhop::readHostEnvironment();
    EXPECT_EQ(plain.resourceRoot, std::string(SKYHOP_TEST_ASSETS) + "/") << "the build's assets";
    EXPECT_FALSE(plain.silentAudio);
    EXPECT_EQ(plain.locale, "");

    env.set("SKYHOP_ASSETS", "/elsewhere/assets");
    env.set("SKYHOP_AUDIO", "silent");
    env.set("LANG", "ja_JP.UTF-8");
    const skyhop::HostEnvironment set = skyhop::readHostEnvironment();
    EXPECT_EQ(set.resourceRoot, "/elsewhere/assets/");
    EXPECT_TRUE(set.silentAudio);
    EXPECT_EQ(set.locale, "ja_JP.UTF-8");

    // An empty asset path falls back to the build's assets like an unset one, and an audio value
    // other than "silent" leaves the sound on.
    env.set("SKYHOP_ASSETS", "");
    env.set("SKYHOP_AUDIO", "loud");
    EXPECT_EQ(skyhop::readHostEnvironment().resourceRoot, std::string(SKYHOP_TEST_ASSETS) + "/");
    EXPECT_FALSE(skyhop::readHostEnvironment().silentAudio);
}

}  // namespace
