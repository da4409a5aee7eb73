/*
 * Looks up a display text by key and reads the language file on demand. A lookup on an empty table
 * loads the file for the engine's current language, cuts it at line feeds and stores each
 * definition that parses; later lookups go straight to the table. The first load also runs a
 * stricter check over the same text and logs damaged lines, incomplete definitions and keys that
 * the other languages have. The checker reports faults but blocks nothing: whatever parsed is
 * used. The table has no lock, so lookups must not race with one another while it is being filled.
 */
#include "Utils/LocalizedString.h"

#include "base/log.h"
#include "core/application.h"
#include "platform/file_utils.h"

namespace {

// LocalizedString hands out pointers into these values. They stay good because map nodes do not
// move and entries are added but not replaced or erased; clearing or overwriting the table would
// leave callers with dangling text.
std::map<std::string, std::string> localizedTable;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// On an all-blank string b reaches e, the second loop stops at once and the result is empty.
void trimBlanks(std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    s = s.substr(b, e - b);
}

// Removes the whole run of c, not just one character.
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
        // The bound on i + 1 keeps a backslash at the very end from reading past the string; it is
        // copied as it is.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Splits one line into key and text, returning false with both outputs untouched when the line
// defines nothing. For example, "OK" = "Yes"; gives the key OK and the text Yes.
bool parseLine(const std::string& line, std::string& key, std::string& text) {
    // Comment lines are skipped as a whole, wherever the marker stands.
    if (line.size() >= 2 && (line.find("/*") != std::string::npos || line.find("//") != std::string::npos ||
                             line.find("*/") != std::string::npos)) {
        return false;
    }
    // The first '=' separates the parts, so the text may hold more of them. An '=' at position 0
    // needs its own case below, since eq - 1 would wrap round and take the whole line as the key.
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
    // The semicolon has to go first, because it stands behind the closing quote. For an empty
    // text, "";, the leading strip has already taken both quotes and this leaves nothing.
    stripTrailing(text, ';');
    stripTrailing(text, '"');
    // Definitions are cut at real line feeds, so a text can carry a break only in this escaped
    // form.
    text = expandLineBreaks(text);
    return true;
}

// Uses the same markers as parseLine, so a line the parser skips as a comment is not reported as a
// broken definition.
bool isComment(const std::string& line) {
    return line.find("/*") != std::string::npos || line.find("//") != std::string::npos ||
           line.find("*/") != std::string::npos;
}

bool isBlankLine(const std::string& line) {
    for (char c : line)
        if (!isBlank(c) && c != '\r') return false;
    return true;
}

// Whether the bytes are UTF-8 with no control character but tab.
bool isCleanText(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            // Carriage return passes too, since splitLines cuts at line feeds only and leaves it
            // at the line's end.
            if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f) return false;
            ++i;
            continue;
        }
        // The length follows from the lead byte. C0 and C1 could only start overlong forms, and F5
        // upwards would lie beyond U+10FFFF, so these get 0 and fail, as does a stray continuation
        // byte.
        const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// A whole definition: "KEY" = "TEXT"; (blanks around the parts allowed).
bool isWholeDefinition(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    trimBlanks(line);
    // Seven characters is the shortest whole definition: a one-letter key with an empty text,
    // "K"="";.
    if (line.size() < 7 || line.front() != '"' || line.compare(line.size() - 2, 2, "\";") != 0) return false;
    const size_t keyEnd = line.find('"', 1);
    if (keyEnd == std::string::npos || keyEnd == 1) return false;
    size_t i = keyEnd + 1;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i >= line.size() || line[i] != '=') return false;
    ++i;
    while (i < line.size() && isBlank(line[i])) ++i;
    // The opening quote must come before the closing one at size - 2. In "KEY" = "; a single quote
    // would otherwise serve as both.
    return i < line.size() - 2 && line[i] == '"';
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // With <= rather than <, a text ending in a line feed yields a last empty line, and an empty
    // text yields one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void loadLanguageFile() {
    // Loading is repeated at each lookup while the table stays empty, but its outcome is logged
    // and checked only the first time.
    static bool logged = false;
    const std::string name = LocalizedStringFileName();
    kit::FileUtils* files = kit::FileUtils::getInstance();
    std::string text, reason;
    const bool read = files->readFile(name, kit::FileUtils::kMaxTextBytes, &text, &reason);
    const int added = read ? LocalizedStringParse(text, localizedTable) : 0;
    if (logged) return;
    logged = true;
    if (!read) {
        // Every key then shows as itself; the file is tried again at the next lookup.
        kit::log("LocalizedString: cannot read the language file \"%s\": %s", name.c_str(), reason.c_str());
        return;
    }
    if (added == 0) kit::log("LocalizedString: no text in \"%s\"", name.c_str());
    for (const std::string& fault : LocalizedStringCheck(text, name, LocalizedStringReferenceKeys()))
        kit::log("LocalizedString: %s", fault.c_str());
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
            // emplace leaves an existing key alone, which is what makes the first definition win.
            if (table.emplace(key, value).second) ++added;
        }
        start = end + 1;
    }
    return added;
}

std::vector<std::string> LocalizedStringCheck(const std::string& text, const std::string& fileName,
                                              const std::set<std::string>& required) {
    std::vector<std::string> faults;
    const std::vector<std::string> lines = splitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (isBlankLine(line)) continue;
        const std::string where = fileName + " line " + std::to_string(i + 1) + ": ";
        if (!isCleanText(line)) {
            faults.push_back(where + "damaged (control bytes or bytes that are no UTF-8)");
        } else if (!isComment(line) && !isWholeDefinition(line)) {
            // After a final line feed the last entry is blank and already skipped, so a faulty
            // last entry means the file stops in mid-line.
            faults.push_back(where + (i + 1 == lines.size() ? "cut (the file ends inside a definition)"
                                                            : "not a whole \"KEY\" = \"TEXT\"; definition"));
        }
    }
    // Parses into a scratch table with the parser that lookups rely on, so a key counts as missing
    // exactly when this text would not supply it.
    std::map<std::string, std::string> table;
    LocalizedStringParse(text, table);
    std::string missing;
    size_t count = 0;
    for (const std::string& key : required) {
        if (table.count(key)) continue;
        // Names the first 12 missing keys but counts them all: 15 missing gives 12 names and "and
        // 3 more".
        if (count < 12) missing += (missing.empty() ? "" : ", ") + key;
        ++count;
    }
    if (count > 12) missing += " and " + std::to_string(count - 12) + " more";
    if (count > 0) faults.push_back(fileName + " lacks " + std::to_string(count) + " key" + (count == 1 ? "" : "s") + ": " + missing);
    return faults;
}

std::set<std::string> LocalizedStringReferenceKeys() {
    // Every language defines every key: the keys of all three, so that a file cut short is told
    // by the others whichever it is.
    std::map<std::string, std::string> table;
    for (const char* name : {"localized_en", "localized_ja", "localized_ko"}) {
        std::string text;
        if (kit::FileUtils::getInstance()->readFile(name, kit::FileUtils::kMaxTextBytes, &text, nullptr))
            LocalizedStringParse(text, table);
    }
    std::set<std::string> keys;
    for (const auto& kv : table) keys.insert(kv.first);
    return keys;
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
    // The language is read only while the table is empty; once it is filled, a change of language
    // does not reload it.
    if (localizedTable.empty()) loadLanguageFile();
    auto it = localizedTable.find(key);
    if (it != localizedTable.end()) return it->second.c_str();
    // Each missing key is named once: a screen that shows a key instead of its text says why.
    static std::set<std::string> reported;
    // With an empty table the loader has already logged the cause, so the keys are not reported
    // one by one.
    if (!localizedTable.empty() && reported.insert(key).second)
        kit::log("LocalizedString: %s defines no text for %s", LocalizedStringFileName().c_str(), key);
    return key;
}
