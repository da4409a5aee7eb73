/*
 * Gives tests a private temporary folder tied to an object's lifetime, plus helpers to write,
 * read, find and list files. Filesystem calls take an error_code, so their failures show up as
 * empty results instead of exceptions.
 */
#include "temp_dir.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test_support {

TempDir::TempDir() {
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty()) base = "/tmp";
    std::string pattern = base + "/skyhop-test-XXXXXX";
    // mkdtemp replaces the six X's in place and returns a pointer into pattern, so it needs a
    // writable buffer and the result is copied out.
    const char* made = ::mkdtemp(&pattern[0]);
    path_ = made ? std::string(made) + "/" : std::string();
}

TempDir::~TempDir() {
    // An empty path means no folder was made, so there is nothing to remove.
    if (path_.empty() || keep_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& rel, const std::string& bytes) const {
    const std::string full = path_ + rel;
    std::error_code ec;
    // For "a/b.txt" this makes folder "a" first, since ofstream does not create folders.
    std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ec);
    writeFile(full, bytes);
    return full;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    }
    // Directory iteration has no fixed order; sorting makes results comparable between runs.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace test_support
