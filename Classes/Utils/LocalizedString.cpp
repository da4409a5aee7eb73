/*
 * Looks up display texts in a table filled from one language file on first use. LocalizedString
 * triggers the load while the table is empty; the loader picks the file name by language and
 * passes the content to LocalizedStringParse, which splits it into lines for parseLine. The table
 * is filled once and is not reloaded if the language changes later.
 */
#include "Utils/LocalizedString.h"

#include "base/log.h"
#include "core/application.h"
#include "platform/file_utils.h"

namespace {

// Entries are only added, never changed or removed, so the text pointers handed out by
// LocalizedString stay valid.
std::map<std::string, std::string> localizedTable;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

void trimBlanks(std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    s = s.substr(b, e - b);
}

void stripLeading(std::string& s, char c) {
    size_t n = 0;
    while (n < s.size() && s[n] == c) ++n;
    s.erase(0, n);
}

void stripTrailing(std::string& s, char c) {
    while (!s.empty() && s.back() == c) s.pop_back();
}

// Each backslash + n pair, left to right, becomes a line feed; a lone backslash stays.
std::string expandLineBreaks(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Splits at the first '=', so the text may contain more of them. On false, key and text must not
// be used.
bool parseLine(const std::string& line, std::string& key, std::string& text) {
    // Comment lines are skipped as a whole, wherever the marker stands.
    if (line.size() >= 2 && (line.find("/*") != std::string::npos || line.find("//") != std::string::npos ||
                             line.find("*/") != std::string::npos)) {
        return false;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return false;

    // The standard syntax has one space before '='; that character is not part of the key.
    key = line.substr(0, eq == 0 ? 0 : eq - 1);
    text = line.substr(eq + 1);
    trimBlanks(key);
    trimBlanks(text);

    stripLeading(key, '"');
    stripTrailing(key, '"');

    stripLeading(text, '"');
    // The order matters: the semicolon stands outside the closing quote, so it has to go first. A
    // text part of "Yes"; becomes Yes.
    stripTrailing(text, ';');
    stripTrailing(text, '"');
    // Done last, so the line feeds it creates are not touched by the trimming.
    text = expandLineBreaks(text);
    return true;
}

void loadLanguageFile() {
    static bool missingLogged = false;
    const std::string name = LocalizedStringFileName();
    kit::FileUtils* files = kit::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(name);
    // A file that was not found is parsed as empty text and so takes the same path as a file
    // without definitions.
    const std::string text = path.empty() ? std::string() : files->getStringFromFile(path);
    if (LocalizedStringParse(text, localizedTable) == 0 && !missingLogged) {
        // Every key then shows as itself; the file is tried again at the next lookup.
        kit::log("LocalizedString: no text in \"%s\"", name.c_str());
        missingLogged = true;
    }
}

}  // namespace

int LocalizedStringParse(const std::string& text, std::map<std::string, std::string>& table) {
    int added = 0;
    std::string key, value;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (parseLine(text.substr(start, end - start), key, value)) {
            // emplace leaves an existing key alone, which is what makes the first definition win
            // and keeps duplicates out of the count.
            if (table.emplace(key, value).second) ++added;
        }
        // After the last line this is one past the size, which ends the loop.
        start = end + 1;
    }
    return added;
}

std::string LocalizedStringFileName() {
    switch (kit::Application::getInstance()->getCurrentLanguage()) {
    case kit::LanguageType::JAPANESE: return "localized_ja";
    case kit::LanguageType::KOREAN: return "localized_ko";
    default: return "localized_en";
    }
}

const char* LocalizedString(const char* key, const char* comment) {
    (void)comment;
    if (!key) return key;
    if (localizedTable.empty()) loadLanguageFile();
    auto it = localizedTable.find(key);
    return it != localizedTable.end() ? it->second.c_str() : key;
}
