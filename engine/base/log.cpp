/*
 * Formats printf-style messages, escapes them into one printable line and hands that line to
 * stderr, the user sink and then each live ScopedLogCapture. One mutex guards the sink, the stderr
 * flag and the list of captures, and it stays locked while the receivers run; a sink must
 * therefore not call log() or the setters itself. Each capture guards its lines with a second
 * mutex, taken after the first.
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
    // The owner's address is the key by which its destructor finds the entry again.
    std::vector<std::pair<void*, std::function<void(const std::string&)>>> captures;
};
CaptureRegistry& captures() {
    static CaptureRegistry r;
    return r;
}
// Bytes that would break the line or the terminal (control characters, bytes that are no UTF-8)
// become \xNN: a file's raw bytes quoted in a message never reach the log as they are.
size_t utf8Length(const std::string& s, size_t i) {
    // Returns the length (2 to 4) of the valid UTF-8 sequence starting at i, or 0. Lead bytes C0,
    // C1 and above F4 are left out because no valid sequence starts with them.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    unsigned min;
    unsigned cp;
    if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000, cp = c & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses code points written longer than needed (E0 80 80 decodes to 0, below 0x800), those
    // past the Unicode range and UTF-16 surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void escapeForLog(const std::string& line, std::string& out) {
    out.clear();
    out.reserve(line.size());
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if (c == '\t') {
            out.push_back('\t');
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const size_t n = utf8Length(line, i)) {
                out.append(line, i, n);
                i += n;
                continue;
            }
        }
        // One byte becomes four characters, so a line break inside a message shows as \x0a and the
        // entry stays on one line.
        out += "\\x";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
        ++i;
    }
}

}  // namespace

void log(const char* format, ...) {
    char stackBuf[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args; a message too long for the stack buffer is formatted a
    // second time from this copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(stackBuf, sizeof stackBuf, format, args);
    va_end(args);
    // Each thread's line and its escaped form keep their storage: a log line in a frame does
    // not touch the heap once warm.
    thread_local std::string line, escaped;
    // Formatting failed, so the raw format text is logged rather than nothing.
    if (n < 0) {
        line = format;
    } else if (static_cast<size_t>(n) < sizeof stackBuf) {
        line.assign(stackBuf, static_cast<size_t>(n));
    } else {
        // n leaves out the terminating zero: 1023 still fits the stack buffer, 1024 does not. The
        // extra byte is for that zero and is cut off again below.
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&line[0], line.size(), format, copy);
        line.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    escapeForLog(line, escaped);

    // Locked only now, so threads format and escape without waiting for each other.
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_toStderr) {
        std::fputs(escaped.c_str(), stderr);
        std::fputc('\n', stderr);
    }
    if (g_userSink) g_userSink(escaped);
    for (auto& c : captures().captures) c.second(escaped);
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
    // Only builds without NDEBUG stop here; in the others the function returns and the caller
    // carries on after the failed condition.
    std::abort();
#endif
}

struct ScopedLogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

ScopedLogCapture::ScopedLogCapture() : state_(new State) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    State* s = state_;
    // The callback holds the State pointer, so State must outlive the registration.
    captures().captures.emplace_back(this, [s](const std::string& line) {
        std::lock_guard<std::mutex> l(s->mutex);
        s->lines.push_back(line);
    });
}

ScopedLogCapture::~ScopedLogCapture() {
    {
        // Unregistering comes before the delete: log() runs the callbacks under this same mutex,
        // so once the entry is gone none can still be writing to state_.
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

// Searches the escaped text one line at a time, so a match cannot span two messages.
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
