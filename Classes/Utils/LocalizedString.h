#pragma once
// Texts by key in the device language, from the language file "localized_ja", "localized_ko"
// or "localized_en", parsed once into a process-wide table.

#include <map>
#include <set>
#include <string>
#include <vector>

/// The text of key in the device language, or key itself (the same pointer) when no line
/// defines it. comment is ignored. The text stays valid until the process ends.
const char* LocalizedString(const char* key, const char* comment);

/// The language file for the engine's current language: "localized_ja" for Japanese,
/// "localized_ko" for Korean, "localized_en" for any other.
std::string LocalizedStringFileName();

/// Adds the definitions of a language file's text to table; the first definition of a key wins
/// (also over entries already in table). Returns the number of entries added.
int LocalizedStringParse(const std::string& text, std::map<std::string, std::string>& table);

/// What is wrong with a language file's text, one message per fault, each naming fileName: a line
/// that is neither blank, a comment nor a whole "KEY" = "TEXT"; definition (cut, damaged, bytes
/// that are no UTF-8) by its number, and the keys of required it does not define. Empty when
/// the text is sound.
std::vector<std::string> LocalizedStringCheck(const std::string& text, const std::string& fileName,
                                              const std::set<std::string>& required);

/// The keys any of the shipped language files defines (those that can be read): every language
/// defines them all.
std::set<std::string> LocalizedStringReferenceKeys();
