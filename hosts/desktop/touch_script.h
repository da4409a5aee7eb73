#pragma once
// Scripted touches for headless runs: a text file with one action per line,
//
//   # a comment (also after an action)
//   30 tap            a finger down before frame 30 and up before frame 31, at (160, 60)
//   95 down 40 100    a finger down at design point (40, 100) (y up from the bottom edge)
//   140 up            the finger up again
//   150 press cmm_btn_start_u.png   a tap on the button showing that picture, wherever it is
//   200 back          the back key
//   260 answer yes    the oldest open dialog answered with its yes (or no) button
//   300 enter         the Enter key (a dialog's yes button)
//   400+90 close      the ad's close button, 90 ticks into the stop of the loop before frame 400
//
// Frames count from 1 (the first frame drawn); an action happens before its frame runs. While
// the frame loop is stopped (an ad, the background), FRAME+TICK is the TICK-th idle tick (1/60 s
// each) after frame FRAME-1. Lines must not go back in time. One finger: down while it is down,
// or up while it is up, is refused. A line "options ARG..." before the first action gives
// command-line options the script was recorded with (the command line's own come after them).

#include "base/log.h"

#include <string>
#include <vector>

namespace skyhop {

/// One action of a script, as the runner plays it.
struct ScriptEvent {
    enum class Kind {
        Down, Up, Move, Cancel, Back, Enter, AnswerYes, AnswerNo, Close, Background, Foreground,
        Leaderboard,  ///< the host's leaderboard view (F1 in a window)
        Quit,  ///< the program ends as when its window is closed
        End,   ///< the program ends as at its frame limit
    };
    unsigned frame = 0;  ///< the action happens before this frame (1 = the first)
    unsigned tick = 0;   ///< and after this many idle ticks of a stopped loop before it
    Kind kind = Kind::Down;
    float x = 0.f;       ///< design points from the left (Down, Move; Up with hasPoint)
    float y = 0.f;       ///< design points from the bottom
    bool hasPoint = false;  ///< Up: lifts at (x, y), not where the finger went down
    std::string picture; ///< press: the tap goes to the button showing this picture (Down and Up)
    int line = 0;        ///< line of the file it came from
};

/// A read script: its events ordered by frame (a tap is a Down and an Up one frame later).
struct TouchScript {
    std::vector<ScriptEvent> events;
    std::vector<std::string> options;  ///< from its "options" line
};

/// The script line of an event (a tap is written as its down and its up), as a recording writes it.
std::string formatScriptEvent(const ScriptEvent& ev);

/// Where a tap or a down without coordinates touches: the middle of the lower area.
constexpr float kScriptDefaultX = 160.f;
constexpr float kScriptDefaultY = 60.f;
/// The design width: x must lie within 0..320.
constexpr float kScriptMaxX = 320.f;

/// Reads script text; name is used in messages ("name:line: what"). False when any line is bad:
/// errors then holds one message per bad line and out is left alone.
bool parseTouchScript(const std::string& text, const std::string& name, TouchScript* out,
                      std::vector<std::string>* errors);

/// Plays the actions every host answers alike through its services (a dialog's answer, the ad's
/// close, the leaderboard view) and its application (background, foreground). False for the
/// others (touches, keys, the end), which each host plays its own way.
template <class Services, class App>
bool playServiceEvent(const ScriptEvent& ev, Services& services, App* app) {
    switch (ev.kind) {
        case ScriptEvent::Kind::AnswerYes:
        case ScriptEvent::Kind::AnswerNo:
            if (!services.answerOldestDialog(ev.kind == ScriptEvent::Kind::AnswerYes)) {
                kit::log("skyhop: script line %d: no dialog is open", ev.line);
            }
            return true;
        case ScriptEvent::Kind::Close:
            if (!services.closeAd()) kit::log("skyhop: script line %d: no ad is up", ev.line);
            return true;
        case ScriptEvent::Kind::Leaderboard: services.showRankView(); return true;
        case ScriptEvent::Kind::Background:
            if (app) app->enterBackground();
            return true;
        case ScriptEvent::Kind::Foreground:
            if (app) app->enterForeground();
            return true;
        default: return false;
    }
}

/// Reads the file at path (at most 16 MB) and parses it.
bool loadTouchScript(const std::string& path, TouchScript* out, std::vector<std::string>* errors);

}  // namespace skyhop
