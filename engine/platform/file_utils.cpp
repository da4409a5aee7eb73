/*
 * Turns resource names into paths and reads, writes, appends to, sets aside and cleans up files on
 * a POSIX file system. A read resolves the name through the search paths and resolution folders,
 * opens what it found and checks the open descriptor before taking a byte, so a refusal comes with
 * a reason in words. The root, search paths, resolutions and the cache of resolved names share one
 * mutex, and changing any of those settings empties the cache. The writing functions take their
 * path as given, without a search; whole-file writes go through a temporary file and a rename,
 * while appends write in place.
 */
#include "platform/file_utils.h"

#include "base/log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

// An empty folder stays empty rather than becoming "/", so an unset root gives paths relative to
// the working directory, not to the file system's root.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

// stat follows links, so a link to a regular file counts as one, while a dangling link, a
// directory or a device does not.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string describeType(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory, not a regular file";
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISCHR(mode)) return "a character device, not a regular file";
    if (S_ISBLK(mode)) return "a block device, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    return "not a regular file";
}

// The error number comes in as an argument because the lstat below may overwrite errno. Opening a
// dangling link gives ENOENT just as a missing file does; only lstat, which looks at the link
// itself, tells them apart.
std::string describeOpenError(const std::string& path, int err) {
    if (err == ENOENT) {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return "a dangling link (its target is missing)";
        return "missing";
    }
    if (err == EACCES || err == EPERM) return "permission denied";
    if (err == ELOOP) return "a link loop";
    return std::strerror(err);
}

// Why an open file is not one to read or append to ("" when it is a regular file of at most
// maxBytes); *st is its status.
std::string refusalOf(int fd, size_t maxBytes, struct stat* st) {
    // The status is taken from the open descriptor, not the path, so it describes the very file
    // that will be read or appended to, even if the name is pointed elsewhere meanwhile.
    if (::fstat(fd, st) != 0) return std::string("cannot stat: ") + std::strerror(errno);
    if (!S_ISREG(st->st_mode)) return describeType(st->st_mode);
    // The limit is inclusive: with maxBytes 100 a file of 100 bytes passes and one of 101 is
    // refused. The sign is tested first because a negative size cast to unsigned would become a
    // huge number.
    if (st->st_size < 0 || static_cast<unsigned long long>(st->st_size) > maxBytes)
        return std::to_string(static_cast<long long>(st->st_size)) + " bytes, more than the " + std::to_string(maxBytes) +
               " allowed";
    return "";
}

}  // namespace

bool FileUtils::readRegularFile(const std::string& path, size_t maxBytes, std::string* out, std::string* reason) {
    out->clear();
    // Every failure leaves through here, so on false *out is empty and its memory given up, with
    // no half-read content left in it. reason may be null.
    auto refuse = [&](std::string text) {
        out->clear();
        out->shrink_to_fit();
        if (reason) *reason = std::move(text);
        return false;
    };
    if (path.empty()) return refuse("no path");
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(describeOpenError(path, errno));
    struct stat st;
    std::string refusal = refusalOf(fd, maxBytes, &st);
    if (!refusal.empty()) {
        ::close(fd);
        return refuse(std::move(refusal));
    }
    // The size only saves reallocations. The loop reads until end of file, so a file that turns
    // out shorter or longer than fstat said is still taken as it is.
    out->reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept before close, which may set errno itself.
            const int e = errno;
            ::close(fd);
            return refuse(std::string("cannot be read whole: ") + std::strerror(e));
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (out->size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return refuse("grew past the " + std::to_string(maxBytes) + " bytes allowed while it was read");
        }
        out->append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Applies the same open and the same checks as readRegularFile without reading the content. Since
// it really opens the file, a lack of read permission shows up too, which stat alone would not
// reveal. *reason is written only on false.
bool FileUtils::checkRegularFile(const std::string& path, size_t maxBytes, std::string* reason) {
    if (path.empty()) {
        if (reason) *reason = "not found";
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (reason) *reason = describeOpenError(path, errno);
        return false;
    }
    struct stat st;
    std::string refusal = refusalOf(fd, maxBytes, &st);
    ::close(fd);
    if (refusal.empty()) return true;
    if (reason) *reason = std::move(refusal);
    return false;
}

namespace {

// write may take fewer bytes than asked, so the rest is offered again until nothing is left; a
// call interrupted by a signal is repeated. On false errno still holds the write's error, and part
// of the data may already be in the file.
bool writeAll(int fd, const char* p, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and a bare "b.txt" gives ".", so the result can be
// opened as a folder in each case.
std::string parentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

// Made on first use, which C++ guards against concurrent first calls, and not deleted here, so the
// pointer stays valid while other statics are being destroyed.
FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();
    return instance;
}

FileUtils::FileUtils() { resetToDefaults(); }

void FileUtils::resetToDefaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    resourceRoot_.clear();
    resolutions_.clear();
    searchPaths_.clear();
    fullPathCache_.clear();
    writablePath_.clear();
    writableMade_ = false;
}

void FileUtils::setResourceRoot(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    resourceRoot_ = withSlash(dir);
    // Cached paths were built from the old root. Keeping them would go on returning files from the
    // old place for as long as those files exist.
    fullPathCache_.clear();
}

const std::string& FileUtils::getResourceRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resourceRoot_;
}

// Each entry is stored with a closing slash so that lookUp can simply join the parts. Empty
// entries are dropped; the plain folder is tried after the resolutions anyway.
void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    std::lock_guard<std::mutex> lock(mutex_);
    resolutions_.clear();
    for (const auto& r : order)
        if (!r.empty()) resolutions_.push_back(withSlash(r));
    fullPathCache_.clear();
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    // Takes off the one slash the setter made sure of, so both "hd" and "hd/" come back as "hd".
    for (const auto& r : resolutions_) out.push_back(r.substr(0, r.size() - 1));
    return out;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Kept as given, without an added slash; lookUp completes them, and so getSearchPaths returns
    // what was set.
    searchPaths_ = paths;
    fullPathCache_.clear();
}

void FileUtils::addSearchPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.push_back(path);
    fullPathCache_.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::string path;
    fullPathForFilename(name, path);
    return path;
}

// out is empty whenever the result is false. An absolute path is only checked, with neither search
// nor cache; other names go to the cache first and then to lookUp.
bool FileUtils::fullPathForFilename(const std::string& name, std::string& out) const {
    out.clear();
    if (name.empty()) return false;
    if (isAbsolutePath(name)) {
        if (isRegularFile(name)) out.assign(name);
        return !out.empty();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto cached = fullPathCache_.find(name);
        if (cached != fullPathCache_.end()) {
            // A cached hit can go stale when a file is removed; look again then.
            if (isRegularFile(cached->second)) {
                out.assign(cached->second);
                return true;
            }
            fullPathCache_.erase(cached);
        }
    }
    // The block above has ended and released the mutex. lookUp locks it again, and a std::mutex
    // must not be locked twice by the same thread.
    out = lookUp(name);
    return !out.empty();
}

// The order of folders comes first, then the order of resolutions within a folder. With root
// "/r/", search path "gfx" and resolution "hd/", the name "x.png" is tried as "/r/gfx/hd/x.png"
// and then "/r/gfx/x.png". A plain file in an earlier folder therefore beats a resolution file in
// a later one.
std::string FileUtils::lookUp(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);

    std::vector<std::string> folders;
    // Once search paths are set, the root itself is no longer searched; it only serves as the
    // prefix of the relative ones.
    if (searchPaths_.empty()) {
        folders.push_back(resourceRoot_);
    } else {
        for (const auto& p : searchPaths_)
            folders.push_back(isAbsolutePath(p) ? withSlash(p) : resourceRoot_ + withSlash(p));
    }
    for (const auto& folder : folders) {
        for (const auto& res : resolutions_) {
            std::string candidate = folder + res + name;
            // Only hits are cached, so a file that appears after a miss is found by the next call.
            // A hit stays in use while its file exists, even if a better match turns up in an
            // earlier folder; purge makes the search start afresh.
            if (isRegularFile(candidate)) return fullPathCache_[name] = candidate;
        }
        std::string candidate = folder + name;
        if (isRegularFile(candidate)) return fullPathCache_[name] = candidate;
    }
    return "";
}

std::string FileUtils::resolvePath(const std::string& nameOrPath) const {
    return fullPathForFilename(nameOrPath);
}

bool FileUtils::isFileExist(const std::string& nameOrPath) const {
    return !resolvePath(nameOrPath).empty();
}

std::string FileUtils::resolveForRead(const std::string& nameOrPath) const {
    std::string path = resolvePath(nameOrPath);
    if (!path.empty() || nameOrPath.empty()) return path;
    // No regular file by that name: the first thing that stands there instead (a directory, a
    // FIFO, a dangling link) is read so that its refusal says what it is.
    struct stat st;
    // lstat rather than stat, because a dangling link has to count as something that stands there.
    if (isAbsolutePath(nameOrPath)) return ::lstat(nameOrPath.c_str(), &st) == 0 ? nameOrPath : "";
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> folders;
    if (searchPaths_.empty()) folders.push_back(resourceRoot_);
    // The same folders in the same order as in lookUp, so the thing reported is the one that
    // stands first in the search. Keep the two in step. Nothing found here enters the cache.
    for (const auto& p : searchPaths_) folders.push_back(isAbsolutePath(p) ? withSlash(p) : resourceRoot_ + withSlash(p));
    for (const auto& folder : folders) {
        for (const auto& res : resolutions_)
            if (::lstat((folder + res + nameOrPath).c_str(), &st) == 0) return folder + res + nameOrPath;
        if (::lstat((folder + nameOrPath).c_str(), &st) == 0) return folder + nameOrPath;
    }
    return "";
}

// The reason is exactly "not found" when nothing at all stands under the name; getStringFromFile
// compares against that text, so the wording must stay the same in both.
bool FileUtils::readFile(const std::string& nameOrPath, size_t maxBytes, std::string* out, std::string* reason) const {
    const std::string path = resolveForRead(nameOrPath);
    if (path.empty()) {
        out->clear();
        if (reason) *reason = "not found";
        return false;
    }
    return readRegularFile(path, maxBytes, out, reason);
}

// An empty file and a failed read both give ""; a caller that must tell them apart needs readFile.
std::string FileUtils::getStringFromFile(const std::string& nameOrPath, size_t maxBytes) const {
    std::string text, reason;
    if (readFile(nameOrPath, maxBytes, &text, &reason)) return text;
    // A missing file passes without a log line, while one that exists but was refused is logged
    // with its resolved path.
    if (reason != "not found") log("FileUtils: refused %s: %s", resolveForRead(nameOrPath).c_str(), reason.c_str());
    return "";
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& nameOrPath, size_t maxBytes) const {
    const std::string text = getStringFromFile(nameOrPath, maxBytes);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The folder is created on the first request, not when the path is set. After a failure the flag
// stays false, so the next call tries again; the path is returned either way.
std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!writableMade_ && !writablePath_.empty()) {
        if (createDirectories(writablePath_)) {
            writableMade_ = true;
        } else {
            log("FileUtils: cannot make the writable folder %s: %s", writablePath_.c_str(),
                std::strerror(errno));
        }
    }
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withSlash(dir);
    writableMade_ = false;
}

// Makes each leading part in turn. For "/a/b" the parts are "", "/a" and "/a/b", the empty one
// being skipped; a closing slash only repeats the last folder, which then already exists.
bool FileUtils::createDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    std::string path;
    size_t pos = 0;
    while (pos <= dir.size()) {
        size_t next = dir.find('/', pos);
        if (next == std::string::npos) next = dir.size();
        path = dir.substr(0, next);
        if (!path.empty()) {
            if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        pos = next + 1;
    }
    struct stat st;
    // EEXIST was accepted above, but it is also what mkdir gives when a regular file has the name,
    // so the end result is checked to be a directory.
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Until the rename, path keeps its old content, and a reader sees either the old file or the new
// one, whole. The order is write, fsync, close, rename, fsync of the folder.
bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) {
    if (path.empty() || path.back() == '/') {
        log("FileUtils: cannot write to \"%s\": not a file path", path.c_str());
        return false;
    }
    // The temporary file sits beside the target so the rename stays within one file system;
    // pid and a counter keep two writers (threads or processes) from sharing it.
    static std::atomic<unsigned> counter{0};
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                            std::to_string(counter.fetch_add(1));

    // O_EXCL makes the open fail if the name already exists, so a leftover temporary file or a
    // link by that name is not written into.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("FileUtils: cannot create %s: %s", tmp.c_str(), std::strerror(errno));
        return false;
    }
    // Names the step that failed first, for the log line; null means that the data is complete and
    // synced. Without the fsync before the rename, a crash could leave the new name with content
    // that never reached the disk.
    const char* what = nullptr;
    if (!writeAll(fd, static_cast<const char*>(data), size)) {
        what = "write";
    } else if (::fsync(fd) != 0) {
        what = "fsync";
    }
    const int savedErrno = errno;
    if (::close(fd) != 0 && !what) what = "close";
    if (what) {
        log("FileUtils: %s of %s failed: %s", what, tmp.c_str(), std::strerror(savedErrno));
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        log("FileUtils: cannot rename %s to %s: %s", tmp.c_str(), path.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is only durable once the folder's entry is on disk.
    const std::string folder = parentFolder(path);
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        log("FileUtils: cannot open folder %s for fsync: %s", folder.c_str(), std::strerror(errno));
        // From the rename on, path already holds the new content. False here means only that its
        // survival of a crash is not confirmed.
        return false;
    }
    const bool synced = ::fsync(dfd) == 0;
    if (!synced) log("FileUtils: fsync of folder %s failed: %s", folder.c_str(), std::strerror(errno));
    ::close(dfd);
    return synced;
}

// Removes temporary files that writeFileAtomically left beside path when its process ended midway.
// For "save.dat" the name "save.dat.tmp-1234-5" gives pid 1234, and the file goes only if no such
// process exists. The name pattern must stay in step with the one built there.
int FileUtils::removeStaleTemporaryFiles(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = parentFolder(path);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // name = <file>.tmp-<pid>-<counter>
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == std::string::npos || dash == 0) continue;
        const std::string pidText = rest.substr(0, dash);
        if (!std::all_of(pidText.begin(), pidText.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        const long pid = std::strtol(pidText.c_str(), nullptr, 10);
        // Files with our own pid are left alone, as another thread may be writing one right now.
        // Zero must not reach kill, where it means the whole process group.
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means it is
        // gone; EPERM means it exists but belongs to someone else, so the file stays.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still alive, or not ours to judge
        if (::unlink((folder + "/" + name).c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

// Renames path to itself plus ".unreadable-" and the local time, without replacing a file already
// there. On false errno tells the cause, and *asidePath is left untouched.
bool FileUtils::moveFileAside(const std::string& path, std::string* asidePath) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = path + ".unreadable-" + stamp;
    // Two calls within the same second produce the same stamp, so a taken name is followed by
    // "-1", "-2" and so on up to "-999".
    for (int n = 0; n < 1000; ++n) {
        const std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        // link() fails rather than replacing an existing name.
        if (::link(path.c_str(), candidate.c_str()) == 0) {
            // For a moment the file has both names. If the old one cannot be removed, the new one
            // is taken away again so that a failure changes nothing, and errno is put back to the
            // first error.
            if (::unlink(path.c_str()) != 0) {
                const int e = errno;
                ::unlink(candidate.c_str());
                errno = e;
                return false;
            }
            if (asidePath) *asidePath = candidate;
            return true;
        }
        if (errno == EEXIST) continue;
        // File systems without hard links: check first, then rename.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV) {
            struct stat st;
            if (::lstat(candidate.c_str(), &st) == 0) continue;
            if (::rename(path.c_str(), candidate.c_str()) == 0) {
                if (asidePath) *asidePath = candidate;
                return true;
            }
        }
        return false;
    }
    errno = EEXIST;
    return false;
}

// Creates the file when it is missing. O_APPEND puts each write at the current end, even when
// others append too. There is no temporary file and no fsync, so a failed append may leave part of
// data behind.
bool FileUtils::appendToFile(const std::string& path, const std::string& data) {
    if (path.empty() || path.back() == '/') {
        log("FileUtils: cannot append to \"%s\": not a file path", path.c_str());
        return false;
    }
    // O_NOFOLLOW: a link put in the file's place must not carry the lines elsewhere. O_NONBLOCK:
    // a FIFO without a reader would otherwise hold the open for ever.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int e = errno;
        std::string reason;
        struct stat st;
        // O_NOFOLLOW reports a link at the end of the path as ELOOP, but a loop among the folders
        // gives the same error; lstat tells which it was. The error is tested from the copy e,
        // since lstat may change errno.
        if (e == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            reason = "a link, not a regular file (never written through)";
        } else if (e == ENXIO && ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
            reason = describeType(st.st_mode);
        } else if (e == EISDIR) {
            reason = describeType(S_IFDIR);
        } else {
            reason = describeOpenError(path, e);
        }
        log("FileUtils: cannot append to %s: %s", path.c_str(), reason.c_str());
        return false;
    }
    struct stat st;
    // A FIFO that had a reader, a device: refused; an append has no size limit of its own.
    std::string refusal = refusalOf(fd, std::numeric_limits<size_t>::max(), &st);
    if (!refusal.empty()) {
        ::close(fd);
        log("FileUtils: cannot append to %s: %s", path.c_str(), refusal.c_str());
        return false;
    }
    bool ok = writeAll(fd, data.data(), data.size());
    const int e = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) log("FileUtils: cannot append to %s: %s", path.c_str(), std::strerror(e));
    return ok;
}

// The text comes first and the path second, the reverse of writeFileAtomically; both are strings,
// so the compiler will not notice a swap.
bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) {
    return writeFileAtomically(path, text.data(), text.size());
}

// Forgets only the resolved paths; the root, search paths, resolutions and writable folder stay as
// set.
void FileUtils::purge() {
    std::lock_guard<std::mutex> lock(mutex_);
    fullPathCache_.clear();
}

}  // namespace kit
