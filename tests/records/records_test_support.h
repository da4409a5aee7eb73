#pragma once
// Helpers shared by the records tests: a private writable folder per test, log inspection.

#include "base/log.h"

#include <string>
#include <vector>

namespace records_test {

/// A fresh folder that is removed with everything in it when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    /// The folder, ending with '/'.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

/// Points the writable folder at dir and forgets the settings store and the key/value dictionary,
/// so both are read again from dir.
void useWritableFolder(const std::string& dir);

/// The captured lines that contain text.
std::vector<std::string> linesContaining(const kit::ScopedLogCapture& log, const std::string& text);

/// Writes text to path (plain write; the test sets up files).
void writeFile(const std::string& path, const std::string& text);

/// Whether path exists.
bool fileExists(const std::string& path);

/// The whole file at path ("" when it cannot be read).
std::string readFile(const std::string& path);

/// Names (not paths) of the files in dir that start with prefix, sorted.
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix);

}  // namespace records_test
