#include "touch_script.h"

#include "desktop_options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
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

/// Reads a script line by line; each action has its own reader. State carried between lines:
/// the last frame (lines never go back) and the one finger (down, or released by a tap).
class ScriptParser {
public:
    explicit ScriptParser(const std::string& name) : name_(name) {}

    /// Reads one raw line of the file (line numbers count from 1).
    void readLine(std::string raw, int lineNo) {
        where_ = name_ + ":" + std::to_string(lineNo) + ": ";
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const size_t hash = raw.find('#');
        words_ = splitWords(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (words_.empty()) return;
        if (words_[0] == "options") {
            if (sawAction_ || sawOptions_) {
                fail("the options line comes once, before the first action");
            } else {
                options_.assign(words_.begin() + 1, words_.end());
                sawOptions_ = true;
            }
            return;
        }
        sawAction_ = true;

        ScriptEvent ev;
        ev.line = lineNo;
        if (!readFrame(&ev.frame, &ev.tick)) return;
        // A tap's finger lifts by itself one frame later.
        if (tapRelease_ != 0 && ev.frame >= tapRelease_) {
            fingerDown_ = false;
            tapRelease_ = 0;
        }
        const std::string& action = words_[1];
        bool ok = false;
        if (action == "down" || action == "tap") {
            ok = readTouch(ev, action == "tap");
        } else if (action == "up") {
            ok = readUp(ev);
        } else if (action == "answer") {
            ok = readAnswer(ev);
        } else if (action == "press") {
            ok = readPress(ev);
        } else if (action == "move") {
            ok = readMove(ev);
        } else if (simpleAction(action, &ev.kind)) {
            ok = readSimple(ev);
        } else {
            fail("unknown action \"" + action +
                 "\" (down, up, move, cancel, tap, press, back, enter, answer, close, background, foreground, "
                 "leaderboard, quit, end)");
        }
        if (ok) {
            lastFrame_ = ev.frame;
            lastTick_ = ev.tick;
        }
    }

    /// The events read, in frame order (file order within a frame, a tap's up first); false and
    /// the messages when any line was bad.
    bool finish(TouchScript* out, std::vector<std::string>* errors) {
        if (!problems_.empty()) {
            if (errors) *errors = problems_;
            return false;
        }
        std::stable_sort(events_.begin(), events_.end(), [](const ScriptEvent& a, const ScriptEvent& b) {
            return a.frame != b.frame ? a.frame < b.frame : a.tick < b.tick;
        });
        out->events = std::move(events_);
        out->options = std::move(options_);
        return true;
    }

private:
    size_t argumentCount() const { return words_.size() - 2; }
    void fail(const std::string& what) { problems_.push_back(where_ + what); }

    /// The frame number of the line (FRAME or FRAME+TICK), at least the last line's; and an
    /// action must follow it.
    bool readFrame(unsigned* frame, unsigned* tick) {
        const std::string& word = words_[0];
        const size_t plus = word.find('+');
        unsigned long long value = 0, ticks = 0;
        if (!parseUnsigned(word.substr(0, plus), kMaxFrame, &value) || value == 0 ||
            (plus != std::string::npos && !parseUnsigned(word.substr(plus + 1), kMaxFrame, &ticks))) {
            fail("\"" + word + "\" is not a frame number (1 to " + std::to_string(kMaxFrame) +
                 ", or FRAME+TICK)");
            return false;
        }
        if (value < lastFrame_ || (value == lastFrame_ && ticks < lastTick_)) {
            fail("frame " + word + " is before frame " + std::to_string(lastFrame_) +
                 (lastTick_ ? "+" + std::to_string(lastTick_) : "") + " of an earlier line");
            return false;
        }
        if (words_.size() < 2) {
            fail("an action is missing after the frame number");
            return false;
        }
        *frame = static_cast<unsigned>(value);
        *tick = static_cast<unsigned>(ticks);
        return true;
    }

    /// Reads "x y" at words_[first]; false (with the message) when they are no point on screen.
    bool readPoint(size_t first, ScriptEvent& ev) {
        if (!parseCoordinate(words_[first], &ev.x) || !parseCoordinate(words_[first + 1], &ev.y)) {
            fail("coordinates must be numbers, not \"" + words_[first] + " " + words_[first + 1] + "\"");
            return false;
        }
        if (ev.x < 0.f || ev.x > kScriptMaxX || ev.y < 0.f || ev.y > kMaxY) {
            fail("(" + words_[first] + ", " + words_[first + 1] + ") is off the screen (x 0 to 320, y from 0 up)");
            return false;
        }
        return true;
    }

    static bool simpleAction(const std::string& action, ScriptEvent::Kind* kind) {
        static const std::pair<const char*, ScriptEvent::Kind> kSimple[] = {
            {"back", ScriptEvent::Kind::Back},
            {"enter", ScriptEvent::Kind::Enter},
            {"close", ScriptEvent::Kind::Close},
            {"cancel", ScriptEvent::Kind::Cancel},
            {"background", ScriptEvent::Kind::Background},
            {"foreground", ScriptEvent::Kind::Foreground},
            {"leaderboard", ScriptEvent::Kind::Leaderboard},
            {"quit", ScriptEvent::Kind::Quit},
            {"end", ScriptEvent::Kind::End},
        };
        for (const auto& s : kSimple) {
            if (action == s.first) {
                *kind = s.second;
                return true;
            }
        }
        return false;
    }

    /// Takes the finger down at ev's point; false when it is already down.
    bool fingerGoesDown(ScriptEvent& ev) {
        if (fingerDown_) {
            fail("the finger is already down");
            return false;
        }
        ev.kind = ScriptEvent::Kind::Down;
        events_.push_back(ev);
        fingerDown_ = true;
        return true;
    }

    /// A tap's up, one frame after its down.
    void tapUp(const ScriptEvent& down) {
        ScriptEvent up = down;
        up.kind = ScriptEvent::Kind::Up;
        up.frame = down.frame + 1;
        events_.push_back(up);
        tapRelease_ = up.frame;
    }

    /// "down [x y]" or "tap [x y]".
    bool readTouch(ScriptEvent& ev, bool tap) {
        const std::string& action = words_[1];
        if (argumentCount() != 0 && argumentCount() != 2) {
            fail(action + " takes no coordinates or two (x y), not " + std::to_string(argumentCount()));
            return false;
        }
        ev.x = kScriptDefaultX;
        ev.y = kScriptDefaultY;
        if (argumentCount() == 2 && !readPoint(2, ev)) return false;
        if (!fingerGoesDown(ev)) return false;
        if (tap) tapUp(ev);
        return true;
    }

    /// "press PICTURE": a tap on the button that shows the picture, where it is on screen then.
    bool readPress(ScriptEvent& ev) {
        if (argumentCount() != 1) {
            fail("press takes the name of a button's picture");
            return false;
        }
        ev.picture = words_[2];
        if (!fingerGoesDown(ev)) return false;
        tapUp(ev);
        return true;
    }

    /// "up [x y]"; also "cancel" (the finger leaves without a touch's end).
    bool readUp(ScriptEvent& ev) {
        if (argumentCount() != 0 && argumentCount() != 2) {
            fail("up takes no coordinates or two (x y), not " + std::to_string(argumentCount()));
            return false;
        }
        if (argumentCount() == 2) {
            if (!readPoint(2, ev)) return false;
            ev.hasPoint = true;
        }
        if (!fingerDown_ || tapRelease_ != 0) {
            fail(fingerDown_ ? "the tap's finger goes up by itself" : "the finger is not down");
            return false;
        }
        ev.kind = ScriptEvent::Kind::Up;
        events_.push_back(ev);
        fingerDown_ = false;
        return true;
    }

    /// "move x y": the finger that is down moves there.
    bool readMove(ScriptEvent& ev) {
        if (argumentCount() != 2) {
            fail("move takes two coordinates (x y)");
            return false;
        }
        if (!readPoint(2, ev)) return false;
        if (!fingerDown_ || tapRelease_ != 0) {
            fail(fingerDown_ ? "a tap's finger does not move" : "the finger is not down");
            return false;
        }
        ev.kind = ScriptEvent::Kind::Move;
        events_.push_back(ev);
        return true;
    }

    /// An action without arguments (back, enter, close, cancel, background, ...).
    bool readSimple(ScriptEvent& ev) {
        if (argumentCount() != 0) {
            fail(words_[1] + " takes no arguments");
            return false;
        }
        if (ev.kind == ScriptEvent::Kind::Cancel) {
            if (!fingerDown_ || tapRelease_ != 0) {
                fail(fingerDown_ ? "the tap's finger goes up by itself" : "the finger is not down");
                return false;
            }
            fingerDown_ = false;
        }
        events_.push_back(ev);
        return true;
    }

    bool readAnswer(ScriptEvent& ev) {
        if (argumentCount() != 1 || (words_[2] != "yes" && words_[2] != "no")) {
            fail("answer takes yes or no");
            return false;
        }
        ev.kind = words_[2] == "yes" ? ScriptEvent::Kind::AnswerYes : ScriptEvent::Kind::AnswerNo;
        events_.push_back(ev);
        return true;
    }

    std::string name_;
    std::string where_;                // "name:line: " of the line being read
    std::vector<std::string> words_;   // of the line being read, comment removed
    std::vector<ScriptEvent> events_;
    std::vector<std::string> problems_;
    std::vector<std::string> options_;
    bool sawOptions_ = false, sawAction_ = false;
    unsigned lastFrame_ = 0, lastTick_ = 0;
    bool fingerDown_ = false;
    unsigned tapRelease_ = 0;  // a tap's finger goes up before this frame (0: no tap pending)
};

// A coordinate as short as it can be written and read back to the same float.
std::string coordinate(float v) {
    char buf[32];
    for (int decimals = 0; decimals <= 9; ++decimals) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

}  // namespace

std::string formatScriptEvent(const ScriptEvent& ev) {
    std::string line = std::to_string(ev.frame);
    if (ev.tick != 0) line += "+" + std::to_string(ev.tick);
    const std::string point = " " + coordinate(ev.x) + " " + coordinate(ev.y);
    switch (ev.kind) {
        case ScriptEvent::Kind::Down: return line + " down" + point;
        case ScriptEvent::Kind::Up: return line + " up" + (ev.hasPoint ? point : "");
        case ScriptEvent::Kind::Move: return line + " move" + point;
        case ScriptEvent::Kind::Cancel: return line + " cancel";
        case ScriptEvent::Kind::Back: return line + " back";
        case ScriptEvent::Kind::Enter: return line + " enter";
        case ScriptEvent::Kind::AnswerYes: return line + " answer yes";
        case ScriptEvent::Kind::AnswerNo: return line + " answer no";
        case ScriptEvent::Kind::Close: return line + " close";
        case ScriptEvent::Kind::Background: return line + " background";
        case ScriptEvent::Kind::Foreground: return line + " foreground";
        case ScriptEvent::Kind::Leaderboard: return line + " leaderboard";
        case ScriptEvent::Kind::Quit: return line + " quit";
        case ScriptEvent::Kind::End: return line + " end";
    }
    return line;
}

bool parseTouchScript(const std::string& text, const std::string& name, TouchScript* out,
                      std::vector<std::string>* errors) {
    ScriptParser parser(name);
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) parser.readLine(raw, ++lineNo);
    return parser.finish(out, errors);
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
