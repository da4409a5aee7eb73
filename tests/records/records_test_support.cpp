#include "records_test_support.h"

#include "Data/BaseData.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace records_test {

TempDir::TempDir() {
    std::string tmpl = std::string(SKYHOP_TEST_BINARY_DIR) + "/tmp-records-XXXXXX";
    std::filesystem::create_directories(SKYHOP_TEST_BINARY_DIR);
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

}  // namespace records_test
