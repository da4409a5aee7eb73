#pragma once
// What the game's suites and benchmarks set up the same way: the shipped assets and sheets, and a
// private writable folder for the saved records.

#include <atomic>
#include <string>

namespace test_support {

/// Points the resource root at the shipped assets ("hd" first) and loads the five sprite sheets
/// in lang, in the application's order; loads again only when the language changes or force is
/// set (after a test removed frames).
void loadGameSheets(const std::string& lang = "en", bool force = false);

/// The language a program registered once per language runs in ($SKYHOP_TEST_LANG), else "en".
std::string testLanguage();

/// Points the writable folder at a private folder of the process (once) and loads the sheets in
/// English.
void loadGameAssets();

/// A clean Director on a null view of 640 x 1136 pixels, with the game's design resolution
/// (320 x 480 points, fixed width) and content scale 2.
void useGameScreen();

/// Points the writable folder at dir and forgets the settings store and the key/value dictionary,
/// so both are read again from dir.
void useWritableFolder(const std::string& dir);

/// A host thread's reservation number `round` in a storm over `kinds` kinds, in turn: a dialog
/// answer (its tag tells thread and round apart), a video shown, a video result, a video closed,
/// an interstitial closed with the loop stopped and restarted as a host does, and with 6 kinds a
/// leaderboard entry.
void reserveStormEntry(int thread, long round, int kinds);

/// The game thread's side of a storm of host callbacks: frames and replays until hostsDone has
/// reached hosts and nothing waits, with the loop stopped and restarted for the background every
/// 64 frames; then the last replay. Returns the frames played.
long playWhileHostsReserve(const std::atomic<int>& hostsDone, int hosts);

}  // namespace test_support
