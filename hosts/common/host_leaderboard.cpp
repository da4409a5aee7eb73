#include "host_leaderboard.h"

#include "host_texts.h"

#include "base/log.h"
#include "platform/file_utils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace skyhop {

const char* const LocalLeaderboard::kFile = "leaderboard.txt";
const char* const LocalLeaderboard::kTimeAttackBoard = "jp.qeld.skyHop.timeAttack100m";

namespace {

bool parseScore(const std::string& text, double* out) {
    if (text.empty() || text[0] == ' ') return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// A board's name: text without control bytes (a tab or a line break would split its line; a NUL
// or other control byte means the line was damaged).
bool isBoardName(const std::string& id) {
    if (id.empty()) return false;
    for (char c : id) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

// Reads "id<TAB>score" lines. *bad says why when the file cannot be read or a line does not read
// so ("" when the file is sound or missing); a file that is refused reads as no scores.
std::map<std::string, std::string> readBoardFile(const std::string& path, std::string* bad) {
    std::map<std::string, std::string> scores;
    bad->clear();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return scores;
    // Anything else in its place (a FIFO, a link to a device, a file too big or not ours to
    // read) is the file layer's to refuse, with its reason.
    std::string text;
    if (!kit::FileUtils::readRegularFile(path, kit::FileUtils::kMaxStoreBytes, &text, bad)) {
        if (bad->empty()) *bad = "unreadable";
        return scores;
    }
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        const size_t tab = line.find('\t');
        double value = 0.0;
        if (tab == std::string::npos || !isBoardName(line.substr(0, tab)) || !parseScore(line.substr(tab + 1), &value)) {
            if (bad->empty()) *bad = "line " + std::to_string(number) + " is no \"board<TAB>score\"";
            continue;
        }
        scores[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return scores;
}

std::string boardName(const std::string& id) {
    if (id == "jp.qeld.skyHop.score") return hostText(HostText::BoardNormal);
    if (id == "jp.qeld.skyHop.scoreHard") return hostText(HostText::BoardHard);
    if (id == LocalLeaderboard::kTimeAttackBoard) return hostText(HostText::BoardTime);
    if (id == "jp.qeld.skyHop.totalScore") return hostText(HostText::BoardTotal);
    return id;
}

}  // namespace

std::map<std::string, std::string> LocalLeaderboard::read(const std::string& path, std::string* bad) {
    return readBoardFile(path, bad);
}

void LocalLeaderboard::submit(const std::string& path, const std::string& id, const std::string& score, int decimals,
                              const char* host) {
    double value = 0.0;
    if (!isBoardName(id) || !parseScore(score, &value)) {
        kit::log("%s: leaderboard entry refused: \"%s\" \"%s\"", host, id.c_str(), score.c_str());
        return;
    }
    std::string bad;
    std::map<std::string, std::string> scores = readBoardFile(path, &bad);
    if (!bad.empty()) {
        // Never write over what we cannot read: keep it aside and start a new file.
        std::string aside;
        if (!kit::FileUtils::moveFileAside(path, &aside)) {
            kit::log("%s: cannot read %s (%s) nor move it aside (%s); score not kept", host, path.c_str(),
                     bad.c_str(), std::strerror(errno));
            return;
        }
        kit::log("%s: cannot read %s (%s); kept it as %s and started a new leaderboard", host, path.c_str(),
                 bad.c_str(), aside.c_str());
        scores.clear();
    }
    auto it = scores.find(id);
    if (it != scores.end()) {
        double best = 0.0;
        parseScore(it->second, &best);
        const bool better = id == kTimeAttackBoard ? value < best : value > best;
        if (!better) return;
    }
    scores[id] = score;
    std::string text;
    for (const auto& s : scores) text += s.first + "\t" + s.second + "\n";
    if (kit::FileUtils::writeStringToFile(text, path)) {
        kit::log("%s: best %s on %s (%d decimals)", host, score.c_str(), id.c_str(), decimals);
    } else {
        kit::log("%s: the leaderboard could not be written to %s", host, path.c_str());
    }
}


std::string LocalLeaderboard::message(const std::map<std::string, std::string>& scores) {
    std::string message;
    for (const auto& s : scores) {
        if (!message.empty()) message += "\n";
        message += boardName(s.first) + ": " + s.second +
                   hostText(s.first == kTimeAttackBoard ? HostText::Seconds : HostText::Metres);
    }
    return message.empty() ? hostText(HostText::NoScores) : message;
}

}  // namespace skyhop
