/*
 * Builds one bad file per table row and runs a reader's check against it, under another user if
 * need be. A row's kind is the key that links the table to makeHostileFile, so a new row needs a
 * matching branch there. For the unreadable row, runAs forks a child that gives up root, since
 * root would ignore the file mode, and brings its answer back through a pipe.
 */
#include "hostile_files.h"

#include "temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace test_support {

namespace {
constexpr uid_t kNobody = 65534;
}

const std::vector<HostileFile>& hostileFiles() {
    static const std::vector<HostileFile> files = {
        {"FIFO", "a FIFO, not a regular file", false},
        {"device", "a character device, not a regular file", false},
        {"directory", "a directory, not a regular file", false},
        {"dangling link", "a dangling link", false},
        {"unreadable", "permission denied", true},
        {"empty", "", false},
        {"cut", "", false},
        {"damaged", "", false},
        {"huge", "more than the", false},
    };
    return files;
}

bool makeHostileFile(const HostileFile& file, const std::string& path, const std::string& good, size_t maxBytes) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    const std::string kind = file.kind;
    if (kind == "FIFO") return ::mkfifo(path.c_str(), 0644) == 0;
    if (kind == "device") return ::symlink("/dev/zero", path.c_str()) == 0;
    if (kind == "directory") return ::mkdir(path.c_str(), 0755) == 0;
    if (kind == "dangling link") return ::symlink((path + ".gone").c_str(), path.c_str()) == 0;
    if (kind == "unreadable") {
        writeFile(path, good);
        return ::chmod(path.c_str(), 0) == 0;
    }
    if (kind == "empty") {
        writeFile(path, "");
        return fileExists(path);
    }
    if (kind == "cut") {
        writeFile(path, good.substr(0, good.size() / 2));
        return fileExists(path);
    }
    if (kind == "damaged") {
        // Markup, control bytes, a NUL and bytes that are no UTF-8: wrong for every text format.
        static const char kNoise[] = {'<', '\x01', '\xfe', '\0', '"', '{', '\xff', '>'};
        std::string bytes = good;
        // The noise starts a third of the way in and covers up to 24 bytes, leaving the length
        // unchanged: 90 bytes are overwritten from 30 to 53, while 6 bytes are overwritten from 2
        // to the end.
        for (size_t i = 0; i < 24 && bytes.size() / 3 + i < bytes.size(); ++i) bytes[bytes.size() / 3 + i] = kNoise[i % 8];
        writeFile(path, bytes);
        return fileExists(path);
    }
    if (kind == "huge") {
        writeFile(path, good);
        // Extending by truncate leaves a hole, so even a large limit costs little disk space.
        return ::truncate(path.c_str(), static_cast<off_t>(maxBytes) + 1) == 0;
    }
    return false;
}

std::string runAs(bool unprivileged, const std::function<std::string()>& check) {
    if (!unprivileged || ::geteuid() != 0) return check();
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    // Output still buffered here would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(pipeFds[0]);
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Whatever check alters in memory stays in the child.
        std::string answer = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 ? check() : "cannot leave root";
        if (::write(pipeFds[1], answer.data(), answer.size()) < 0) std::_Exit(2);
        std::_Exit(0);
    }
    ::close(pipeFds[1]);
    std::string answer;
    char buf[512];
    // Reads to end of file before waiting: a child with an answer larger than the pipe's buffer
    // would otherwise block in write while the parent waits for it.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the unprivileged check died: " + answer;
    return answer;
}

void chownToNobody(const std::string& dir) {
    if (::geteuid() == 0 && ::chown(dir.c_str(), kNobody, kNobody) != 0) std::perror("chown");
}

}  // namespace test_support
