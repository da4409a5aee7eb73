#pragma once
// A private folder per test and the small file helpers the suites share.

#include <string>
#include <vector>

namespace test_support {

/// A fresh folder in the system's temporary folder ($TMPDIR, else /tmp), removed with everything
/// in it when the object dies. It sits outside the clone, so a test that changes to another user
/// can hand that user its folder wherever the clone lives.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder, ending with '/' ("" when it could not be made).
    const std::string& path() const { return path_; }
    /// Leaves the folder in place when the object dies (to look at what a failed test left).
    void keep() { keep_ = true; }
    /// Writes rel (making its folders) with the given bytes; returns the full path.
    std::string write(const std::string& rel, const std::string& bytes) const;

private:
    std::string path_;
    bool keep_ = false;
};

/// Writes text to path (a plain write: the test sets up files).
void writeFile(const std::string& path, const std::string& text);

/// Whether path exists.
bool fileExists(const std::string& path);

/// The whole file at path ("" when it cannot be read).
std::string readFile(const std::string& path);

/// Names (not paths) of the files in dir that start with prefix, sorted.
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix);

}  // namespace test_support
