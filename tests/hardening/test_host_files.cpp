// The desktop host's own files in the writable folder against the table of bad files: appends
// never block and never follow a link, and a leaderboard that cannot be read is kept aside with
// its reason, never written over.

#include "desktop_utils.h"

#include "base/log.h"
#include "hostile_files.h"
#include "log_lines.h"
#include "platform/file_utils.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using test_support::HostileFile;
using test_support::hostileFiles;
using test_support::linesContaining;

namespace {

// A FIFO without a reader would hang an append that blocks: end it with a failure instead.
class NoHang {
public:
    NoHang() { again(); }
    ~NoHang() { ::alarm(0); }
    void again() { ::alarm(120); }
};

bool sameKind(const std::string& path, mode_t mode) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == (mode & S_IFMT);
}

class HostFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::setLogToStderr(false);
        test_support::chownToNobody(dir.path());
        kit::FileUtils::getInstance()->setWritablePath(dir.path());
    }
    void TearDown() override { kit::setLogToStderr(true); }
    void clearAside(const std::string& name) {
        for (const std::string& old : test_support::filesStartingWith(dir.path(), name + ".unreadable-")) {
            const std::string p = dir.path() + old;
            ::chmod(p.c_str(), 0644);
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
        }
    }
    test_support::TempDir dir;
    test_support::TempDir outside;
    NoHang noHang;
};

// What stands in the log's place: the append is refused with this reason ("" when it is a regular
// file, which takes the line).
const std::map<std::string, std::string> kAppendReasons = {
    {"FIFO", "a FIFO, not a regular file"},
    {"device", "a link, not a regular file"},  // a link to /dev/zero
    {"directory", "a directory, not a regular file"},
    {"dangling link", "a link, not a regular file"},
    {"unreadable", "permission denied"},  // mode 000 for a user who is not root
    {"empty", ""},
    {"cut", ""},
    {"damaged", ""},
    {"huge", ""},
};

TEST_F(HostFilesTest, AnalyticsAppendsNeverBlockNorFollowALink) {
    const std::string path = dir.path() + skyhop::DesktopUtils::kAnalyticsLogFile;
    for (const HostileFile& f : hostileFiles()) {
        noHang.again();
        SCOPED_TRACE(f.kind);
        ASSERT_EQ(kAppendReasons.count(f.kind), 1u) << "a new kind of bad file: say what an append does with it";
        const std::string reason = kAppendReasons.at(f.kind);
        ASSERT_TRUE(test_support::makeHostileFile(f, path, "2027-01-01T00:00:00Z\tscene\tTopView\n", 4096));
        struct stat before;
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        const std::string failure = test_support::runAs(f.unprivileged, [&]() -> std::string {
            kit::ScopedLogCapture log;
            skyhop::DesktopUtils utils;
            utils.sendAnalyticsScene("TopView");
            const auto lines = linesContaining(log, "FileUtils: cannot append to " + path + ": ");
            if (reason.empty()) {
                if (!lines.empty()) return "refused: " + lines[0];
                return "";
            }
            if (lines.size() != 1 || lines[0].find(reason) == std::string::npos)
                return "log: " + (log.lines().empty() ? std::string("nothing") : log.lines()[0]);
            if (!sameKind(path, before.st_mode)) return "what stood there changed kind";
            return "";
        });
        EXPECT_EQ(failure, "");
        if (std::string(f.kind) == "dangling link") {
            EXPECT_FALSE(test_support::fileExists(path + ".gone")) << "made the link's target";
        }
        if (reason.empty() && std::string(f.kind) != "huge") {
            const std::string text = test_support::readFile(path);
            EXPECT_NE(text.find("\tscene\tTopView\n"), std::string::npos);
        }
    }
}

TEST_F(HostFilesTest, AnalyticsAreNotAppendedThroughALinkNorIntoAFifoWithAReader) {
    const std::string path = dir.path() + skyhop::DesktopUtils::kAnalyticsLogFile;
    // A link to a file of the player's elsewhere: the file stays as it was.
    const std::string target = outside.write("notes.txt", "my own notes\n");
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    {
        kit::ScopedLogCapture log;
        skyhop::DesktopUtils utils;
        utils.sendAnalyticsEvent("Sns", "Click", "Sns", 1);
        EXPECT_EQ(linesContaining(log, "FileUtils: cannot append to " + path + ": a link, not a regular file").size(), 1u);
    }
    EXPECT_EQ(test_support::readFile(target), "my own notes\n");
    // A FIFO someone reads: the open succeeds, the kind is still refused, nothing is written.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        kit::ScopedLogCapture log;
        skyhop::DesktopUtils utils;
        utils.sendAnalyticsScene("TopView");
        EXPECT_EQ(linesContaining(log, "FileUtils: cannot append to " + path + ": a FIFO, not a regular file").size(), 1u);
    }
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "a line went into the FIFO";
    ::close(reader);
}

// The player's leaderboard is bad in each way: the next submission keeps it aside as it was, says
// which file and why, and starts a new board with the new score.
TEST_F(HostFilesTest, ARefusedLeaderboardIsKeptAsideWithItsReason) {
    const std::string name = skyhop::DesktopUtils::kLeaderboardFile;
    const std::string path = dir.path() + name;
    const std::string good = "jp.qeld.skyHop.score\t9999.00\njp.qeld.skyHop.scoreHard\t812.50\n";
    for (const HostileFile& f : hostileFiles()) {
        noHang.again();
        SCOPED_TRACE(f.kind);
        clearAside(name);
        ASSERT_TRUE(test_support::makeHostileFile(f, path, good, kit::FileUtils::kMaxStoreBytes));
        struct stat before;
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        const bool empty = std::string(f.kind) == "empty";  // nothing to lose: written over
        const std::string failure = test_support::runAs(f.unprivileged, [&]() -> std::string {
            kit::ScopedLogCapture log;
            skyhop::DesktopUtils utils;
            utils.submitRankData("jp.qeld.skyHop.score", "12.00", 2);
            const auto lines = linesContaining(log, "DesktopUtils: cannot read " + path + " (");
            const auto aside = test_support::filesStartingWith(dir.path(), name + ".unreadable-");
            if (empty) return lines.empty() && aside.empty() ? "" : "an empty board was kept aside";
            if (lines.size() != 1) return "log: " + (log.lines().empty() ? std::string("nothing") : log.lines()[0]);
            if (*f.reason && lines[0].find(f.reason) == std::string::npos) return "reason: " + lines[0];
            if (aside.size() != 1) return "not kept aside: " + lines[0];
            if (lines[0].find("; kept it as " + dir.path() + aside[0]) == std::string::npos) return "not named: " + lines[0];
            if (!sameKind(dir.path() + aside[0], before.st_mode)) return "the kept file changed kind";
            return "";
        });
        EXPECT_EQ(failure, "");
        EXPECT_EQ(test_support::readFile(path), "jp.qeld.skyHop.score\t12.00\n");
    }
}

// The fault as a player met it: a 9999 best in a file grown past what the reader takes.
TEST_F(HostFilesTest, ABestInAnOversizedBoardIsNotLost) {
    const std::string name = skyhop::DesktopUtils::kLeaderboardFile;
    const std::string best = "jp.qeld.skyHop.score\t9999.00\n";
    const std::string path = dir.write(name, best);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kit::FileUtils::kMaxStoreBytes) + 4096), 0);
    skyhop::DesktopUtils utils;
    kit::ScopedLogCapture log;
    utils.submitRankData("jp.qeld.skyHop.score", "12.00", 2);
    const auto aside = test_support::filesStartingWith(dir.path(), name + ".unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test_support::readFile(dir.path() + aside[0]).compare(0, best.size(), best), 0);
    const auto lines = linesContaining(log, "DesktopUtils: cannot read " + path + " (");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("more than the"), std::string::npos) << lines[0];
}

}  // namespace
