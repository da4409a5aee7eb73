#pragma once
// The game's application object: the start-up, background and foreground hooks, and the device
// language. Building the (one) subclass object makes it the shared application.

#include <string>

namespace kit {

/// Device languages (the values are fixed: the game compares them).
enum class LanguageType {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
};

class Application {
public:
    /// The shared application, or null before one is built.
    static Application* getInstance();

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Start-up of the game (director set-up, first scene); false on failure.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The host moved the application to the background.
    virtual void applicationDidEnterBackground() = 0;
    /// The host brought the application back.
    virtual void applicationWillEnterForeground() = 0;

    /// Launches the game: calls applicationDidFinishLaunching once; 0 on success, 1 on failure.
    /// The host drives the frames afterwards (Director::mainLoop).
    int run();
    /// Whether run() has launched the game.
    bool isLaunched() const { return launched_; }
    /// The host's pause and resume: each calls its hook once per change of state.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground_; }

    /// The device language: the override when set, else the host's locale, else English.
    /// Static, so it answers before the application object exists.
    static LanguageType getCurrentLanguage();
    /// Two-letter code of getCurrentLanguage() ("en", "ja", "ko", ...).
    static std::string getCurrentLanguageCode();

    /// Sets the language from a code such as "ja", "ko-KR" or "ja_JP.UTF-8"; "" clears it.
    static void setLanguageOverride(const std::string& code);
    /// The host's locale (such as "ja_JP.UTF-8", from the desktop's $LANG); "" for none.
    static void setDeviceLanguage(const std::string& locale);
    /// Takes "--lang CODE" or "--lang=CODE" from a command line; true when found.
    static bool applyCommandLine(int argc, const char* const argv[]);
    /// The language of a code or locale name (unknown ones are English).
    static LanguageType languageFromCode(const std::string& code);
    /// The two-letter code of a language.
    static const char* codeOfLanguage(LanguageType language);

private:
    bool launched_ = false;
    bool inBackground_ = false;
};

}  // namespace kit
