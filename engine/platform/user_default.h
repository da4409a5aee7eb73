#pragma once
// The key/value settings store: typed values by key, kept as a plist file in the writable folder.
// Values live in memory until flush() writes the whole store atomically. A store file that cannot
// be read is renamed aside (never overwritten) and logged, and the store starts empty.

#include "platform/plist_store.h"

#include <mutex>
#include <string>

namespace kit {

class Dictionary;

class UserDefault {
public:
    /// The shared store; the first call reads its file from the writable folder.
    static UserDefault* getInstance();
    /// Forgets the instance without flushing, so the next getInstance reads the file again (tests).
    static void purge();
    /// The store's file name inside the writable folder.
    static const char* fileName();
    /// The full path of the store's file.
    static std::string getFilePath();

    /// The text under key; def when absent. Numbers and flags read as their text.
    std::string getStringForKey(const char* key, const std::string& def = "");
    void setStringForKey(const char* key, const std::string& value);
    /// The flag under key; def when absent or not a flag, a number or "true"/"false"/"1"/"0".
    bool getBoolForKey(const char* key, bool def = false);
    void setBoolForKey(const char* key, bool value);
    /// The integer under key; def when absent or not numeric.
    int getIntegerForKey(const char* key, int def = 0);
    void setIntegerForKey(const char* key, int value);
    /// The number under key; def when absent or not numeric.
    float getFloatForKey(const char* key, float def = 0.f);
    void setFloatForKey(const char* key, float value);
    double getDoubleForKey(const char* key, double def = 0.0);
    void setDoubleForKey(const char* key, double value);
    /// Whether key holds a value.
    bool hasKey(const char* key);
    /// Removes key (the file changes at the next flush).
    void deleteValueForKey(const char* key);

    /// Writes the whole store to its file atomically. False when the write failed, or when the
    /// old file could not be moved aside (then it is left untouched).
    bool flush();

private:
    UserDefault();
    ~UserDefault();
    void load();

    std::mutex mutex_;
    Dictionary* values_ = nullptr;
    std::string path_;
    PlistStore store_{"UserDefault", "store"};
};

}  // namespace kit
