/*
 * Checks file lookup, whole-file reads, atomic writes and the handling of leftover or broken files
 * against real files in a throwaway folder. Each fixture test makes its own TempDir the resource
 * root of the shared FileUtils and resets that instance afterwards, because search settings and
 * cached lookups live in it. Lookup tests build small trees and compare the path that wins. Write
 * tests list the folder afterwards to see what was left behind. The last test needs no fixture, as
 * it passes full paths.
 */
#include "platform/file_utils.h"

#include "base/log.h"
#include "temp_dir.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>

using kit::FileUtils;
using test_support::TempDir;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fu = FileUtils::getInstance();
        fu->resetToDefaults();
        fu->setResourceRoot(root.path());
    }
    // Runs before root is destroyed, so the shared instance is reset before the folder is removed.
    void TearDown() override { fu->resetToDefaults(); }

    std::vector<std::string> filesIn(const std::string& dir) {
        std::vector<std::string> names;
        // A folder that cannot be opened gives an empty list. Names come in no fixed order, and
        // subfolders are listed too, so a caller expecting several names has to sort them.
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }

    TempDir root;
    FileUtils* fu = nullptr;
};

// Every (search paths, resolution order, name) case against the same small tree.
TEST_F(FileUtilsTest, ResolutionOrderAndSearchPaths) {
    // The contents merely label the copies; the cases compare paths.
    root.write("both.png", "sd");
    root.write("hd/both.png", "hd");
    root.write("sd_only.png", "sd");
    root.write("hd/hd_only.png", "hd");
    root.write("extra/both.png", "extra-sd");
    root.write("extra/hd/deep.png", "extra-hd");
    root.write("deep.png", "root-sd");
    root.write("sub/dir/file.txt", "nested");

    struct Case {
        std::vector<std::string> searchPaths;
        std::vector<std::string> order;
        std::string name;
        std::string expected;  // relative to the root; "" = not found
    };
    // With no search paths the root is searched. Once paths are given, the root counts only if ""
    // is among them, which is why sd_only.png is not found with {"extra"} alone. For {"extra", ""}
    // and {"hd"}, deep.png is found at extra/hd before the root is tried; without "hd", extra
    // holds no such file and the root's copy wins.
    const std::vector<Case> cases = {
        {{}, {}, "both.png", "both.png"},
        {{}, {"hd"}, "both.png", "hd/both.png"},
        {{}, {"hd"}, "sd_only.png", "sd_only.png"},  // falls back to the folder itself
        {{}, {"hd"}, "hd_only.png", "hd/hd_only.png"},
        {{}, {}, "hd_only.png", ""},                  // without "hd" in the order it is not looked at
        {{}, {"hd"}, "missing.png", ""},
        {{}, {"hd"}, "sub/dir/file.txt", "sub/dir/file.txt"},
        // Search paths come first, each with every resolution folder before the next path.
        {{"extra", ""}, {"hd"}, "both.png", "extra/both.png"},
        {{"", "extra"}, {"hd"}, "both.png", "hd/both.png"},
        {{"extra", ""}, {"hd"}, "deep.png", "extra/hd/deep.png"},
        {{"extra", ""}, {}, "deep.png", "deep.png"},
        {{"extra"}, {"hd"}, "sd_only.png", ""},
        {{"extra/", ""}, {"hd/"}, "both.png", "extra/both.png"},  // trailing slashes are fine
    };
    for (const auto& c : cases) {
        // The cases ask for the same names under changing settings with no purge() between them,
        // so an answer cached under the old settings must not come back.
        fu->setSearchPaths(c.searchPaths);
        fu->setSearchResolutionsOrder(c.order);
        const std::string got = fu->fullPathForFilename(c.name);
        const std::string want = c.expected.empty() ? "" : root.path() + c.expected;
        EXPECT_EQ(got, want) << "name " << c.name << ", order size " << c.order.size() << ", paths "
                             << c.searchPaths.size();
        // Both calls have to agree on whether the file is there.
        EXPECT_EQ(fu->isFileExist(c.name), !c.expected.empty()) << c.name;
    }
}

TEST_F(FileUtilsTest, AbsoluteSearchPathAndAbsoluteNames) {
    TempDir other;
    const std::string full = other.write("x.txt", "x");
    // An absolute search path is used as it stands, not placed under the resource root.
    fu->setSearchPaths({other.path()});
    EXPECT_EQ(fu->fullPathForFilename("x.txt"), full);
    // A full path skips the search and comes back unchanged, or as "" if no such file exists.
    EXPECT_EQ(fu->fullPathForFilename(full), full);
    EXPECT_EQ(fu->fullPathForFilename(other.path() + "nope.txt"), "");
    // A folder is not a file, whether named or absolute.
    root.write("dir/inside.txt", "i");
    // Back to searching the root, where dir does exist, so the empty answer below is due to it
    // being a folder.
    fu->setSearchPaths({});
    EXPECT_EQ(fu->fullPathForFilename("dir"), "");
    EXPECT_EQ(fu->fullPathForFilename(root.path() + "dir"), "");
    EXPECT_FALSE(fu->isFileExist(""));
}

TEST_F(FileUtilsTest, LookupsFollowFilesThatComeAndGo) {
    fu->setSearchResolutionsOrder({"hd"});
    const std::string sd = root.write("a.png", "sd");
    // Only the plain copy exists so far, so the lookup falls back to it although "hd" is in the
    // order.
    EXPECT_EQ(fu->fullPathForFilename("a.png"), sd);
    // A picture added to hd later is found after purge().
    const std::string hd = root.write("hd/a.png", "hd");
    // Drops the remembered answer; a.png was already resolved to the plain copy, which still
    // exists.
    fu->purge();
    EXPECT_EQ(fu->fullPathForFilename("a.png"), hd);
    // A removed file is not reported from the cache.
    ASSERT_EQ(unlink(hd.c_str()), 0);
    // No purge() this time: a remembered path has to be checked against the disk, and the search
    // then falls back to the plain copy.
    EXPECT_EQ(fu->fullPathForFilename("a.png"), sd);
    ASSERT_EQ(unlink(sd.c_str()), 0);
    EXPECT_EQ(fu->fullPathForFilename("a.png"), "");
}

TEST_F(FileUtilsTest, WholeFileReads) {
    // The length is given because the bytes include zeros; without it the string would end at the
    // first one. The zeros and the line-end bytes have to survive both ways of reading.
    const std::string binary("\x89PNG\0\r\n\x1a\0\xff", 10);
    root.write("bin.dat", binary);
    root.write("text.txt", "line one\nline two\n");
    root.write("empty.txt", "");
    const std::vector<uint8_t> bytes = fu->getDataFromFile("bin.dat");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), binary);
    EXPECT_EQ(fu->getStringFromFile("bin.dat"), binary);
    EXPECT_EQ(fu->getStringFromFile("text.txt"), "line one\nline two\n");
    EXPECT_EQ(fu->getStringFromFile(root.path() + "text.txt"), "line one\nline two\n");
    EXPECT_EQ(fu->getStringFromFile("empty.txt"), "");
    // An empty file and a missing one both read as "", so only isFileExist tells them apart.
    EXPECT_TRUE(fu->isFileExist("empty.txt"));
    EXPECT_EQ(fu->getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(fu->getDataFromFile("missing.txt").empty());

    // Bigger than one read buffer.
    std::string big(300000, '\0');
    // The cast keeps the low 8 bits. As 7 is odd, the pattern runs through all 256 byte values
    // before it repeats.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    root.write("big.bin", big);
    EXPECT_EQ(fu->getStringFromFile("big.bin"), big);
}

TEST_F(FileUtilsTest, TheHostNamesTheWritableFolder) {
    // No folder until the host names one: nothing is made.
    fu->resetToDefaults();
    EXPECT_EQ(fu->getWritablePath(), "");
    // Neither host nor host/files exists yet, so the missing parent has to be made as well. The
    // returned path gains a trailing slash.
    fu->setWritablePath(root.path() + "host/files");
    const std::string w = fu->getWritablePath();
    EXPECT_EQ(w, root.path() + "host/files/");
    struct stat st;
    EXPECT_TRUE(stat(w.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << w << " was not made";
}

TEST_F(FileUtilsTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
    const std::string target = root.path() + "out.bin";
    // Much longer than the next content, so bytes left over from an overwrite in place would show
    // up in the second read.
    const std::string first(100000, 'a');
    ASSERT_TRUE(FileUtils::writeFileAtomically(target, first.data(), first.size()));
    EXPECT_EQ(test_support::readFile(target), first);
    ASSERT_TRUE(FileUtils::writeStringToFile("second", target));
    EXPECT_EQ(test_support::readFile(target), "second");
    // Empty content is a valid write: the file stays and is empty.
    ASSERT_TRUE(FileUtils::writeStringToFile("", target));
    EXPECT_EQ(test_support::readFile(target), "");
    EXPECT_EQ(filesIn(root.path()), std::vector<std::string>{"out.bin"});
}

TEST_F(FileUtilsTest, FailedAtomicWriteReportsAndKeepsTheOldFile) {
    kit::setLogToStderr(false);
    kit::ScopedLogCapture capture;
    // No such folder.
    EXPECT_FALSE(FileUtils::writeStringToFile("x", root.path() + "no/such/folder/f.txt"));
    EXPECT_TRUE(capture.contains("FileUtils: cannot create"));
    // The target is a folder: the rename fails and the temporary file is removed again.
    root.write("taken/keep.txt", "keep");
    // Drops the line from the first failure, so the rename message has to come from the next call.
    capture.clear();
    EXPECT_FALSE(FileUtils::writeStringToFile("x", root.path() + "taken"));
    EXPECT_TRUE(capture.contains("FileUtils: cannot rename"));
    EXPECT_EQ(test_support::readFile(root.path() + "taken/keep.txt"), "keep");
    // Only the folder itself may remain; a temporary file left beside it would appear in this
    // list.
    EXPECT_EQ(filesIn(root.path()), std::vector<std::string>{"taken"});
    EXPECT_FALSE(FileUtils::writeStringToFile("x", ""));
    kit::setLogToStderr(true);
}

TEST_F(FileUtilsTest, StaleTemporaryFilesOfDeadWritersAreRemoved) {
    const std::string target = root.path() + "store.plist";
    root.write("store.plist", "current");
    // A pid that cannot be running (above the kernel's pid limit) and our own, live one.
    root.write("store.plist.tmp-99999999-0", "half written");
    // The names follow the target's name with .tmp-, a process id and a number. This one carries
    // the id of the running test, so its writer counts as alive.
    const std::string mine = "store.plist.tmp-" + std::to_string(getpid()) + "-0";
    root.write(mine, "being written");
    root.write("store.plist.tmp-junk", "not ours");
    root.write("other.plist.tmp-99999999-0", "another file's");
    // Just the file of the dead process goes. The live writer's file, the name without a process
    // id and the file of another target all stay.
    EXPECT_EQ(FileUtils::removeStaleTemporaryFiles(target), 1);
    auto names = filesIn(root.path());
    // Sorted because the folder is read in no fixed order; digits sort before letters, so our own
    // file comes before the junk one.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"other.plist.tmp-99999999-0", "store.plist", mine,
                                               "store.plist.tmp-junk"}));
}

}  // namespace

namespace {

TEST(FileUtilsAside, BadFilesAreMovedToNamesThatReplaceNothing) {
    TempDir dir;
    const std::string path = dir.path() + "data_1.plist";
    std::vector<std::string> asides;
    for (int i = 0; i < 3; ++i) {
        // The same path is written again each round, which works because the round before moved
        // the file away.
        dir.write("data_1.plist", "broken " + std::to_string(i));
        std::string aside;
        ASSERT_TRUE(FileUtils::moveFileAside(path, &aside));
        // The prefix .unreadable- is 12 characters long; what follows it is left open, as it has
        // to differ from move to move.
        EXPECT_EQ(aside.compare(0, path.size() + 12, path + ".unreadable-"), 0) << aside;
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(path));
        asides.push_back(aside);
    }
    // Three moves within the same second or two: three different names, each with its own bytes.
    std::sort(asides.begin(), asides.end());
    // std::unique finds only neighbouring duplicates, hence the sort before it. It returns end()
    // when no two names are equal.
    EXPECT_EQ(std::unique(asides.begin(), asides.end()), asides.end());
    std::vector<std::string> contents;
    for (const auto& a : asides) contents.push_back(test_support::readFile(a));
    // Sorted again, since the order of the names need not be the order in which the files were
    // moved.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"broken 0", "broken 1", "broken 2"}));
    std::string none;
    // With nothing to move, the call fails and leaves the output name empty.
    EXPECT_FALSE(FileUtils::moveFileAside(dir.path() + "missing.plist", &none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
