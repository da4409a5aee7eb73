#include "platform/plist_store.h"

#include "base/dictionary.h"
#include "base/log.h"
#include "platform/file_utils.h"
#include "platform/plist.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace kit {

namespace {

// Whether anything is at path (a dangling link counts: it is not ours to write through).
bool pathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

PlistStore::PlistStore(std::string owner, std::string what) : owner_(std::move(owner)), what_(std::move(what)) {}

Dictionary* PlistStore::load(const std::string& path) {
    FileUtils::removeStaleTemporaryFiles(path);
    if (!pathExists(path)) return Dictionary::create();
    std::string text, error;
    Dictionary* loaded = nullptr;
    if (FileUtils::readRegularFile(path, FileUtils::kMaxStoreBytes, &text, &error)) {
        loaded = plist::parseDictionary(text.data(), text.size(), &error);
    }
    if (loaded) return loaded;
    // Starting empty is fine; writing the empty dictionary over the player's file is not.
    if (error.empty()) error = "unreadable";
    std::string aside;
    if (FileUtils::moveFileAside(path, &aside)) {
        log("%s: cannot read %s (%s); kept it as %s and started an empty %s", owner_.c_str(), path.c_str(),
            error.c_str(), aside.c_str(), what_.c_str());
    } else {
        log("%s: cannot read %s (%s) nor move it aside (%s); it is left untouched and the %s will not be "
            "written",
            owner_.c_str(), path.c_str(), error.c_str(), std::strerror(errno), what_.c_str());
        writeBlocked_ = true;
    }
    return Dictionary::create();
}

bool PlistStore::save(const Dictionary* values, const std::string& path) {
    if (writeBlocked_) {
        // The unreadable file may be movable now (permissions fixed, space freed).
        std::string aside;
        if (pathExists(path) && !FileUtils::moveFileAside(path, &aside)) {
            log("%s: not writing %s: the unreadable file there could not be moved aside (%s)", owner_.c_str(),
                path.c_str(), std::strerror(errno));
            return false;
        }
        if (!aside.empty()) log("%s: kept the unreadable %s as %s", owner_.c_str(), path.c_str(), aside.c_str());
        writeBlocked_ = false;
    }
    const std::string text = plist::serialize(values);
    if (text.empty()) {
        log("%s: not writing %s: the %s cannot be written as a plist", owner_.c_str(), path.c_str(), what_.c_str());
        return false;
    }
    // FileUtils logs why a write failed.
    return FileUtils::writeStringToFile(text, path);
}

}  // namespace kit
