#pragma once
// The leaderboard as our hosts keep it: a file of one best score per board in the writable folder
// ("id<TAB>score" lines), shown in the host's leaderboard view. The desktop program and the web
// page keep it alike; each host serialises its own calls.

#include <map>
#include <string>

namespace skyhop {

struct LocalLeaderboard {
    static const char* const kFile;            ///< "leaderboard.txt"
    static const char* const kTimeAttackBoard; ///< the board where lower is better

    /// The best scores of the file at path by board id (none when it is missing). *bad says why
    /// when the file cannot be read or a line does not read so ("" when it is sound or missing).
    static std::map<std::string, std::string> read(const std::string& path, std::string* bad);
    /// Keeps score in the file when it beats the board's best (lower is better on the time-attack
    /// board, higher on the others). Unreadable scores and board names are refused; a file that
    /// cannot be read is kept aside, never written over. Log lines start with "host: ".
    static void submit(const std::string& path, const std::string& id, const std::string& score, int decimals,
                       const char* host);
    /// The leaderboard view's message: one line per board, or the host's "no scores" text.
    static std::string message(const std::map<std::string, std::string>& scores);
};

}  // namespace skyhop
