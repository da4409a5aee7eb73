#pragma once
// What a hostile user or a broken disk leaves where the game expects one of its files: the same
// table for every reader, so each reader is tried against every kind of bad file.

#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct HostileFile {
    const char* kind;    // "FIFO", "device", ... (names the case in failures)
    const char* reason;  // what the file layer's refusal says (a part of it); "" when the reader's
                         // own parser judges the bytes (empty, cut, damaged)
    bool unprivileged;   // the reader must run as a user who cannot read it (see runAs)
};

/// FIFO, device (a link to /dev/zero), directory, dangling link, unreadable (mode 000), empty,
/// cut (the first half of good), damaged (good with bytes overwritten in its middle), huge (a
/// sparse file one byte over maxBytes).
const std::vector<HostileFile>& hostileFiles();

/// Puts the kind of bad file at path (replacing whatever is there); good is a valid file of the
/// reader's kind, for cut and damaged. False when the machine cannot make it.
bool makeHostileFile(const HostileFile& file, const std::string& path, const std::string& good, size_t maxBytes);

/// Runs check, which returns "" or what went wrong. When asked for unprivileged and the test runs
/// as root (who reads any file), check runs in a child process that has become "nobody" (the
/// folders it needs must be that user's: see chownToNobody). Returns check's answer.
std::string runAs(bool unprivileged, const std::function<std::string()>& check);

/// Gives dir (and nothing below it) to "nobody" when the test runs as root.
void chownToNobody(const std::string& dir);

}  // namespace test_support
