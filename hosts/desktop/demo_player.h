#pragma once
// The demo player: plays the whole game as a person would, from what is on screen. It finds
// buttons by the pictures they show and taps them where they are drawn; in a run it asks the
// autoplay policy when to touch the jump area. Its taps and its answers to the host's questions
// are handed to the program, which puts them through the view and the host like the mouse's.
//
// The way through the game: title -> start; mode select -> the asked mode (a locked one is tried
// once, then the normal mode is played); how-to -> start (or top when opened from the title);
// a run; on the result panel: continue on the first result of 100 m or more that offers it, then
// retry until the asked number of runs has been played (while the asked mode was locked, back to
// the mode select instead, to see whether the run unlocked it); after the last run back through
// the mode select to the title, where it is done.

#include "GameDefines.h"
#include "autoplay.h"

#include "base/geometry.h"

#include <memory>
#include <string>

namespace kit {
class Node;
class Scene;
}  // namespace kit

class PLXGameScene;

namespace skyhop {

/// The visible, enabled menu item under root whose normal picture shows the sprite frame
/// picture, fully popped in (scale 1, no action running); its centre in world (design) points.
/// False when no such button is on screen.
bool findButtonByPicture(const kit::Node* root, const std::string& picture, kit::Vec2* centre);

/// Whether a visible sprite under root shows the sprite frame picture.
bool isPictureShown(const kit::Node* root, const std::string& picture);

/// The pictures of the buttons the demo player knows, by what they do.
struct DemoButtons {
    static const char* const kStart;     ///< title and how-to: start
    static const char* const kTop;       ///< mode select and how-to: back to the title
    static const char* const kRetry;     ///< result panel: retry
    static const char* const kMode;      ///< result panel: to the mode select
    static const char* const kContinue;  ///< result panel: continue after a video
    static const char* const kResume;    ///< pause panel: resume
    static const char* const kModeLock;  ///< mode select: the lock over a locked mode
    /// The mode select button of a mode ("mode_1_btn_u.png" ...).
    static const char* modeButton(GameMode mode);
};

/// The screen the demo player sees, told by its pictures.
enum class DemoScreen { None, Title, ModeSelect, Howto, Play };

/// What the demo player does before a frame.
struct DemoAction {
    bool tap = false;  ///< a finger down and up at `at`
    kit::Vec2 at;      ///< design points, y up from the bottom edge
};

class DemoPlayer {
public:
    /// A player of runs runs (at least 1) of mode (the normal mode while that one is locked).
    DemoPlayer(GameMode mode, unsigned runs);
    ~DemoPlayer();

    /// Looks at the running scene and decides; dt is the frame time, seconds.
    DemoAction frame(kit::Scene* running, float dt);

    /// How the player answers a host question with this tag: the exit question is declined,
    /// a continue offer accepted when the player asked for it; anything else is declined (a
    /// one-button message is closed with its button).
    bool answerFor(long tag) const;

    /// Back at the title after the last run.
    bool isDone() const { return done_; }
    /// Runs started so far.
    unsigned runsStarted() const { return runsStarted_; }
    /// Continues asked for (the continue button tapped).
    unsigned continuesAsked() const { return continuesAsked_; }
    /// Which screen the last frame showed.
    DemoScreen screen() const { return screen_; }

    /// Frames a screen is looked at before its first tap (a person's moment to see it).
    static constexpr unsigned kSettleFrames = 20;
    /// Where a jump touch lands: the middle of the jump area, design points from the bottom.
    static constexpr float kJumpX = 160.f;
    static constexpr float kJumpY = 60.f;

private:
    DemoScreen look(kit::Scene* running) const;
    DemoAction onTitle(kit::Scene* scene);
    DemoAction onModeSelect(kit::Scene* scene);
    DemoAction onHowto(kit::Scene* scene);
    DemoAction onPlay(PLXGameScene* scene, float dt);
    DemoAction onResult(PLXGameScene* scene);
    /// A tap on the button showing picture, if it is on screen.
    DemoAction press(kit::Scene* scene, const char* picture);

    GameMode mode_;
    unsigned runs_;
    DemoScreen screen_ = DemoScreen::None;
    kit::Scene* seen_ = nullptr;   // the scene looked at (compared only, never used)
    unsigned settle_ = 0;          // frames on this screen
    unsigned resultFrames_ = 0;    // frames the result (or pause) panel has been readable
    bool tappedHere_ = false;      // a scene-changing tap was made on this screen
    bool triedLock_ = false;       // the locked mode was tried on this visit of the mode select
    bool goingBack_ = false;       // the last run is over: back to the title
    bool fellBack_ = false;        // the asked mode was locked: the normal mode is played
    bool done_ = false;
    unsigned runsStarted_ = 0;
    unsigned continuesAsked_ = 0;
    bool continueWanted_ = false;  // the continue button was tapped: accept the offer
    bool continued_ = false;       // one continue per program: on the first result of 100 m or more
    bool awaitingContinue_ = false;  // the continue was tapped: the panel is left alone for now
    unsigned continueWait_ = 0;      // frames the panel stood uncovered since then
    std::unique_ptr<AutoplayDriver> driver_;
};

}  // namespace skyhop
