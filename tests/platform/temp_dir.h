#pragma once
// A fresh folder under the test's build folder, removed with everything in it at the end.

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kit_test {

class TempDir {
public:
    TempDir() {
        std::string pattern = std::string(SKYHOP_TEST_BINARY_DIR) + "/tmp-XXXXXX";
        char* made = ::mkdtemp(&pattern[0]);
        path_ = made ? std::string(made) + "/" : std::string();
    }
    ~TempDir() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder, ending with '/'.
    const std::string& path() const { return path_; }
    /// Writes rel (making its folders) with the given bytes; returns the full path.
    std::string write(const std::string& rel, const std::string& bytes) const {
        const std::string full = path_ + rel;
        for (size_t i = path_.size(); i < full.size(); ++i)
            if (full[i] == '/') ::mkdir(full.substr(0, i).c_str(), 0755);
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kit_test
