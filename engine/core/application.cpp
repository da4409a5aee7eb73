/*
 * Holds the shared application pointer, passes launch, background and foreground changes to the
 * subclass's hooks, and works out the current language. The language rests on two file-level
 * strings, an override and the device locale, so it can be set and read with no application
 * object. Both strings are kept as given and parsed at each query.
 */
#include "core/application.h"

#include "base/log.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {
Application* g_shared = nullptr;
std::string g_languageOverride;
std::string g_deviceLanguage;

struct LanguageCode {
    const char* code;
    LanguageType language;
};
// Searched by code and by language, so each language needs one entry here; a language without one
// would be reported as "en".
constexpr LanguageCode kCodes[] = {
    {"en", LanguageType::ENGLISH}, {"zh", LanguageType::CHINESE},    {"fr", LanguageType::FRENCH},
    {"it", LanguageType::ITALIAN}, {"de", LanguageType::GERMAN},     {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},   {"ru", LanguageType::RUSSIAN},    {"ko", LanguageType::KOREAN},
    {"ja", LanguageType::JAPANESE}, {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
    {"ar", LanguageType::ARABIC},
};
}  // namespace

Application* Application::getInstance() { return g_shared; }

Application::Application() {
    if (g_shared) log("Application: a second application replaces the first");
    g_shared = this;
}

Application::~Application() {
    // The check matters after a replacement: destroying the first application must leave the
    // second one shared.
    if (g_shared == this) g_shared = nullptr;
}

int Application::run() {
    if (launched_) return 0;
    // Set before the hook runs, so a run() made from inside the hook returns at once instead of
    // launching again.
    launched_ = true;
    return applicationDidFinishLaunching() ? 0 : 1;
}

void Application::enterBackground() {
    if (inBackground_) return;
    // The flag changes before the hook, so isInBackground() already gives the new state inside it.
    inBackground_ = true;
    applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    applicationWillEnterForeground();
}

LanguageType Application::languageFromCode(const std::string& code) {
    // The language is the part before '_', '-', '.' or '@' ("ja_JP.UTF-8", "ko-KR").
    std::string lang;
    for (char c : code) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // The unsigned char cast is needed because tolower is undefined for negative values other
        // than EOF.
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The whole prefix must match: "ko-KR" becomes "ko" and is found, while "jpn" matches nothing
    // and falls to English.
    for (const auto& entry : kCodes)
        if (lang == entry.code) return entry.language;
    return LanguageType::ENGLISH;
}

const char* Application::codeOfLanguage(LanguageType language) {
    for (const auto& entry : kCodes)
        if (entry.language == language) return entry.code;
    return "en";
}

void Application::setLanguageOverride(const std::string& code) { g_languageOverride = code; }

void Application::setDeviceLanguage(const std::string& locale) { g_deviceLanguage = locale; }

bool Application::applyCommandLine(int argc, const char* const argv[]) {
    // Starts at 1 because argv[0] is the program's name. The first option found wins and the rest
    // is not read; a final "--lang" with no value after it is passed over.
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc && argv[i + 1]) {
            setLanguageOverride(argv[i + 1]);
            return true;
        }
        if (std::strncmp(argv[i], "--lang=", 7) == 0) {
            // The prefix "--lang=" is 7 characters long, so "--lang=ja" leaves "ja".
            setLanguageOverride(argv[i] + 7);
            return true;
        }
    }
    return false;
}

LanguageType Application::getCurrentLanguage() {
    // An override with an unknown code gives English; it does not fall back to the device locale.
    if (!g_languageOverride.empty()) return languageFromCode(g_languageOverride);
    return g_deviceLanguage.empty() ? LanguageType::ENGLISH : languageFromCode(g_deviceLanguage);
}

std::string Application::getCurrentLanguageCode() { return codeOfLanguage(getCurrentLanguage()); }

}  // namespace kit
