/*
 * Formats a printf-style message into one line and passes it to stderr, then to the installed
 * sink, then to the registered captures, with one global mutex held throughout. A capture
 * registers a callback keyed by its own address and removes it when destroyed. The mutex is not
 * recursive, so a sink must not call log() or change the log settings from inside its callback.
 */
#include "base/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kit {

namespace {
std::mutex g_logMutex;
LogSink g_userSink;
bool g_toStderr = true;

struct CaptureRegistry {
    std::vector<std::pair<void*, std::function<void(const std::string&)>>> captures;
};
CaptureRegistry& captures() {
    static CaptureRegistry r;
    return r;
}
}  // namespace

void log(const char* format, ...) {
    char stackBuf[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so the second pass for a long line needs a copy taken
    // beforehand.
    va_copy(copy, args);
    const int n = std::vsnprintf(stackBuf, sizeof stackBuf, format, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (static_cast<size_t>(n) < sizeof stackBuf) {
        line.assign(stackBuf, static_cast<size_t>(n));
    } else {
        // n leaves out the terminator: for n = 1500 the string grows to 1501 bytes so that the
        // final zero fits, then is cut back to 1500.
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&line[0], line.size(), format, copy);
        line.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    while (!line.empty() && line.back() == '\n') line.pop_back();

    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_toStderr) {
        std::fputs(line.c_str(), stderr);
        std::fputc('\n', stderr);
    }
    if (g_userSink) g_userSink(line);
    for (auto& c : captures().captures) c.second(line);
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_userSink = std::move(sink);
}

void setLogToStderr(bool enabled) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_toStderr = enabled;
}

void assertionFailed(const char* file, int line, const char* condition, const char* message) {
    log("Assert failed: %s (%s) at %s:%d", message ? message : "", condition, file, line);
#ifndef NDEBUG
    std::abort();
#endif
}

struct ScopedLogCapture::State {
    // Readers take this mutex without g_logMutex. While logging, g_logMutex is taken first and
    // this one second; keep that order to avoid a deadlock.
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

ScopedLogCapture::ScopedLogCapture() : state_(new State) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    State* s = state_;
    captures().captures.emplace_back(this, [s](const std::string& line) {
        std::lock_guard<std::mutex> l(s->mutex);
        s->lines.push_back(line);
    });
}

ScopedLogCapture::~ScopedLogCapture() {
    {
        // Taking the log mutex waits for a log() in progress, so no callback can still be using
        // state_ when it is deleted below.
        std::lock_guard<std::mutex> lock(g_logMutex);
        auto& v = captures().captures;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it->first == this) {
                v.erase(it);
                break;
            }
        }
    }
    delete state_;
}

std::vector<std::string> ScopedLogCapture::lines() const {
    std::lock_guard<std::mutex> l(state_->mutex);
    return state_->lines;
}

bool ScopedLogCapture::contains(const std::string& text) const {
    std::lock_guard<std::mutex> l(state_->mutex);
    for (const auto& line : state_->lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void ScopedLogCapture::clear() {
    std::lock_guard<std::mutex> l(state_->mutex);
    state_->lines.clear();
}

}  // namespace kit
