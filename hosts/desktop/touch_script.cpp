#include "touch_script.h"

#include "desktop_options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace skyhop {

namespace {

constexpr unsigned kMaxFrame = 100000000;
constexpr float kMaxY = 100000.f;
constexpr std::streamoff kMaxFileBytes = 16 * 1024 * 1024;

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

bool parseCoordinate(const std::string& text, float* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v)) return false;
    *out = static_cast<float>(v);
    return true;
}

}  // namespace

bool parseTouchScript(const std::string& text, const std::string& name, TouchScript* out,
                      std::vector<std::string>* errors) {
    std::vector<ScriptEvent> events;
    std::vector<std::string> problems;
    unsigned lastFrame = 0;
    bool fingerDown = false;
    unsigned tapRelease = 0;  // a tap's finger goes up before this frame (0: no tap pending)

    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string where = name + ":" + std::to_string(lineNo) + ": ";
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const size_t hash = raw.find('#');
        const std::vector<std::string> words = splitWords(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (words.empty()) continue;

        unsigned long long frame = 0;
        if (!parseUnsigned(words[0], kMaxFrame, &frame) || frame == 0) {
            problems.push_back(where + "\"" + words[0] + "\" is not a frame number (1 to " +
                               std::to_string(kMaxFrame) + ")");
            continue;
        }
        if (frame < lastFrame) {
            problems.push_back(where + "frame " + std::to_string(frame) + " is before frame " +
                               std::to_string(lastFrame) + " of an earlier line");
            continue;
        }
        if (words.size() < 2) {
            problems.push_back(where + "an action is missing after the frame number");
            continue;
        }
        const std::string& action = words[1];
        const size_t argc = words.size() - 2;
        const unsigned f = static_cast<unsigned>(frame);
        if (tapRelease != 0 && f >= tapRelease) {
            fingerDown = false;
            tapRelease = 0;
        }

        ScriptEvent ev;
        ev.frame = f;
        ev.line = lineNo;
        if (action == "down" || action == "tap") {
            if (argc != 0 && argc != 2) {
                problems.push_back(where + action + " takes no coordinates or two (x y), not " + std::to_string(argc));
                continue;
            }
            ev.x = kScriptDefaultX;
            ev.y = kScriptDefaultY;
            if (argc == 2) {
                if (!parseCoordinate(words[2], &ev.x) || !parseCoordinate(words[3], &ev.y)) {
                    problems.push_back(where + "coordinates must be numbers, not \"" + words[2] + " " + words[3] + "\"");
                    continue;
                }
                if (ev.x < 0.f || ev.x > kScriptMaxX || ev.y < 0.f || ev.y > kMaxY) {
                    problems.push_back(where + "(" + words[2] + ", " + words[3] +
                                       ") is off the screen (x 0 to 320, y from 0 up)");
                    continue;
                }
            }
            if (fingerDown) {
                problems.push_back(where + "the finger is already down");
                continue;
            }
            ev.kind = ScriptEvent::Kind::Down;
            events.push_back(ev);
            fingerDown = true;
            if (action == "tap") {
                ScriptEvent up = ev;
                up.kind = ScriptEvent::Kind::Up;
                up.frame = f + 1;
                events.push_back(up);
                tapRelease = f + 1;
            }
        } else if (action == "up") {
            if (argc != 0) {
                problems.push_back(where + "up takes no arguments");
                continue;
            }
            if (!fingerDown || tapRelease != 0) {
                problems.push_back(where + (fingerDown ? "the tap's finger goes up by itself"
                                                       : "the finger is not down"));
                continue;
            }
            ev.kind = ScriptEvent::Kind::Up;
            events.push_back(ev);
            fingerDown = false;
        } else if (action == "back") {
            if (argc != 0) {
                problems.push_back(where + "back takes no arguments");
                continue;
            }
            ev.kind = ScriptEvent::Kind::Back;
            events.push_back(ev);
        } else if (action == "answer") {
            if (argc != 1 || (words[2] != "yes" && words[2] != "no")) {
                problems.push_back(where + "answer takes yes or no");
                continue;
            }
            ev.kind = words[2] == "yes" ? ScriptEvent::Kind::AnswerYes : ScriptEvent::Kind::AnswerNo;
            events.push_back(ev);
        } else {
            problems.push_back(where + "unknown action \"" + action + "\" (down, up, tap, back, answer)");
            continue;
        }
        lastFrame = f;
    }

    if (!problems.empty()) {
        if (errors) *errors = problems;
        return false;
    }
    // A tap's up may sit before a later line's actions of the same frame: keep file order
    // within a frame, the tap's up first.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    out->events = std::move(events);
    return true;
}

bool loadTouchScript(const std::string& path, TouchScript* out, std::vector<std::string>* errors) {
    // Read as a stream, not by size: a script may come through a pipe (bash's <(...)).
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (errors) *errors = {path + ": cannot be read"};
        return false;
    }
    std::string text;
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(file.gcount()));
        if (static_cast<std::streamoff>(text.size()) > kMaxFileBytes) {
            if (errors) *errors = {path + ": larger than 16 MB"};
            return false;
        }
    }
    if (file.bad()) {
        if (errors) *errors = {path + ": cannot be read"};
        return false;
    }
    return parseTouchScript(text, path, out, errors);
}

}  // namespace skyhop
