#pragma once
// A dictionary kept as a property-list file: what the settings store and the game's saved records
// both are. A file that cannot be read is renamed aside (never overwritten) and logged; when it
// cannot even be moved, it is left alone and every save is refused until it can be.

#include <string>

namespace kit {

class Dictionary;

class PlistStore {
public:
    /// owner names the store in its log lines ("UserDefault"); what names its contents ("store").
    PlistStore(std::string owner, std::string what);

    /// The dictionary in the file at path, autoreleased; an empty one when the file is missing or
    /// cannot be read. Temporary files a dead writer left beside it are removed first.
    Dictionary* load(const std::string& path);
    /// Writes values to path whole or not at all, first moving an unreadable file of the last load
    /// out of the way. False (and a log line) when nothing was written.
    bool save(const Dictionary* values, const std::string& path);
    /// Whether an unreadable file that could not be moved still stops every save.
    bool isWriteBlocked() const { return writeBlocked_; }
    /// Forgets a blocked file (the next load looks again).
    void reset() { writeBlocked_ = false; }

private:
    std::string owner_;
    std::string what_;
    bool writeBlocked_ = false;
};

}  // namespace kit
