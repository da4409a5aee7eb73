#pragma once
// The debug log: printf style, to stderr and to an optional sink (tests read it).

#include <functional>
#include <string>
#include <vector>

namespace kit {

/// Receives every logged line, without its trailing newline.
using LogSink = std::function<void(const std::string& line)>;

/// Writes one line (a trailing newline is added). Thread safe.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Installs a sink beside stderr; an empty function removes it.
void setLogSink(LogSink sink);
/// Whether lines also go to stderr (tests that expect noise may turn it off).
void setLogToStderr(bool enabled);

/// Reports a failed assertion: logs it; aborts only in debug builds.
void assertionFailed(const char* file, int line, const char* condition, const char* message);

/// Captures the log while alive (tests): lines() holds what was written since construction.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    /// Every line written since the capture began.
    std::vector<std::string> lines() const;
    /// Whether some line contains text.
    bool contains(const std::string& text) const;
    /// Forgets what was captured so far.
    void clear();

private:
    struct State;
    State* state_;
};

}  // namespace kit

#define KIT_LOG(...) ::kit::log(__VA_ARGS__)

/// In debug builds a failed condition aborts; in release builds it only logs its message.
#define KIT_ASSERT(cond, msg)                                                    \
    do {                                                                         \
        if (!(cond)) ::kit::assertionFailed(__FILE__, __LINE__, #cond, (msg));   \
    } while (0)
