/*
 * Runs the program under test as a child process and collects its output through files, so nothing
 * has to drain a pipe while it runs. The constructor spawns it; a caller may then wait for a
 * signal handler, send signals, and wait for the end with or without a limit. pid_ ties these
 * together: it is positive only while there is a child to reap, and both waits reset it to -1, so
 * later signals and the destructor can't hit a reused process id.
 */
#include "skyhop_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace hardening {

namespace {

// A file that can't be opened reads as an empty string. Reading to the end also suits /proc files,
// which report a size of 0.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

SkyhopProcess::SkyhopProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                             const std::string& outDir, const std::string& tag)
    : outPath_(outDir + "/" + tag + ".out"), errPath_(outDir + "/" + tag + ".err") {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
    }
    // The loop above already dropped the inherited value, so skipping an empty one here removes
    // the variable.
    for (const auto& kv : env)
        if (!kv.second.empty()) envText.push_back(kv.first + "=" + kv.second);
    std::vector<char*> envp, argv;
    // These pointers lead into the strings, so envText must not change from here until the spawn.
    for (std::string& s : envText) envp.push_back(&s[0]);
    envp.push_back(nullptr);
    // SKYHOP_TEST_EXE runs the cases against another build of the program (an older one, to see
    // a case fail before its mend).
    const char* other = std::getenv("SKYHOP_TEST_EXE");
    std::string exe = other && *other ? other : SKYHOP_EXE;
    argv.push_back(&exe[0]);
    // The debug log is read on stderr, as the program writes it with --verbose.
    std::vector<std::string> argsCopy = args;
    if (std::find(args.begin(), args.end(), "--quiet") == args.end()) argsCopy.insert(argsCopy.begin(), "--verbose");
    for (std::string& a : argsCopy) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn returns an error number, not -1; on failure pid_ stays -1 and started() is
    // false.
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

SkyhopProcess::~SkyhopProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

bool SkyhopProcess::waitForHandler(int sig) {
    for (int i = 0; i < 20000 && pid_ > 0; ++i) {
        const std::string status = slurp("/proc/" + std::to_string(pid_) + "/status");
        const size_t at = status.find("SigCgt:\t");
        if (at != std::string::npos) {
            // Signal n is bit n - 1 of this hexadecimal mask: SIGTERM, 15, is 0x4000. The 8 skips
            // the label and its tab.
            const unsigned long long mask = std::strtoull(status.c_str() + at + 8, nullptr, 16);
            if (mask & (1ull << (sig - 1))) return true;
        }
        ::usleep(500);
    }
    return false;
}

std::string SkyhopProcess::errSoFar() const { return slurp(errPath_); }

void SkyhopProcess::signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
}

Finished SkyhopProcess::wait() {
    Finished f;
    // Without a child, the result keeps its defaults: exited false, status -1.
    if (pid_ <= 0) return f;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    f.exited = WIFEXITED(status);
    f.status = f.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    f.out = slurp(outPath_);
    f.err = slurp(errPath_);
    return f;
}

bool SkyhopProcess::waitFor(double seconds, Finished* f) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            f->exited = WIFEXITED(status);
            f->status = f->exited ? WEXITSTATUS(status) : WTERMSIG(status);
            f->out = slurp(outPath_);
            f->err = slurp(errPath_);
            return true;
        }
        ::usleep(20000);
    }
    // Time is up: the kill lets wait() return, reaping the child and reading what it wrote until
    // then.
    signal(SIGKILL);
    *f = wait();
    return false;
}

Finished runSkyhop(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                   const std::string& outDir, const std::string& tag) {
    SkyhopProcess p(args, env, outDir, tag);
    // There is no time limit here, so a program that hangs hangs the caller.
    return p.wait();
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

}  // namespace hardening
