#pragma once
// The real skyhop program as a child process: started with arguments and environment, its output
// in files, waited for or killed.

#include <map>
#include <string>
#include <vector>

namespace hardening {

struct Finished {
    bool exited = false;  // false when a signal ended it
    int status = -1;      // exit status, or the signal's number
    std::string out, err;
};

class SkyhopProcess {
public:
    /// Starts SKYHOP_EXE (or $SKYHOP_TEST_EXE) with args; env entries replace the environment's ("NAME=" with no value
    /// removes NAME). stdout and stderr go to outDir/<tag>.out and .err.
    SkyhopProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                  const std::string& outDir, const std::string& tag);
    ~SkyhopProcess();
    SkyhopProcess(const SkyhopProcess&) = delete;
    SkyhopProcess& operator=(const SkyhopProcess&) = delete;

    bool started() const { return pid_ > 0; }
    /// Waits (at most 10 s) until the process has a handler for sig (its SigCgt mask).
    bool waitForHandler(int sig);
    /// What it has written to stderr so far.
    std::string errSoFar() const;
    /// Sends sig (the process may have ended already).
    void signal(int sig);
    /// Waits for the end; reads what it wrote.
    Finished wait();
    /// Waits at most seconds for the end: false (the process killed, *f as after the kill) when
    /// it did not end by then.
    bool waitFor(double seconds, Finished* f);

private:
    int pid_ = -1;
    std::string outPath_, errPath_;
};

/// Runs to the end.
Finished runSkyhop(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                   const std::string& outDir, const std::string& tag);

/// The lines of text that start with prefix.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);

}  // namespace hardening
