#pragma once
// Set-up shared by the records fuzzers: a private writable folder, a quiet log.

#include "base/log.h"
#include "platform/file_utils.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace records_fuzz {

/// Points the writable folder at a fresh folder under /dev/shm (or /tmp) once per process.
inline const std::string& writableFolder() {
    static const std::string dir = [] {
        std::string tmpl = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/fuzz-records-XXXXXX");
        const char* made = ::mkdtemp(&tmpl[0]);
        std::string d = made ? std::string(made) + "/" : std::string("/tmp/");
        kit::FileUtils::getInstance()->setWritablePath(d);
        // The folder goes with the process (the name outlives every static destructor).
        static const std::string* const folder = new std::string(d);
        if (made) std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
        kit::setLogToStderr(false);
        return d;
    }();
    return dir;
}

}  // namespace records_fuzz
