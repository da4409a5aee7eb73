/*
 * Gives a test a private folder on disk and simple means to fill and inspect it. TempDir makes the
 * folder, useWritableFolder points the process-wide file and settings stores at it, and the other
 * helpers set up files or look at what the tested code left there. A TempDir has to outlive the
 * use of its folder.
 */
#include "records_test_support.h"

#include "Data/BaseData.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace records_test {

TempDir::TempDir() {
    std::string tmpl = std::string(SKYHOP_TEST_BINARY_DIR) + "/tmp-records-XXXXXX";
    std::filesystem::create_directories(SKYHOP_TEST_BINARY_DIR);
    // mkdtemp overwrites the X's in place, so it needs a writable buffer. On failure path_ stays
    // empty and the destructor removes nothing.
    char* made = ::mkdtemp(&tmpl[0]);
    path_ = made ? std::string(made) + "/" : std::string();
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void useWritableFolder(const std::string& dir) {
    kit::FileUtils::getInstance()->setWritablePath(dir);
    // Both stores may still hold data read from the previous folder.
    kit::UserDefault::purge();
    BaseData::purgeDataDictionary();
}

std::vector<std::string> linesContaining(const kit::ScopedLogCapture& log, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : log.lines()) {
        if (line.find(text) != std::string::npos) out.push_back(line);
    }
    return out;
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
    // Folder entries come in no fixed order; sorting makes lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace records_test
