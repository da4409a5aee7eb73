#pragma once
// Where the game's files are: the read-only resource folders (with the "hd" picture folder tried
// first) and the writable folder of the player's data. Every write is whole or not at all.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

class FileUtils {
public:
    /// The shared instance (created on first use, never destroyed).
    static FileUtils* getInstance();

    /// The folder relative search paths start from; a trailing '/' is added when missing.
    void setResourceRoot(const std::string& dir);
    /// The resource root, ending with '/'; "" (the current folder) until the host sets one.
    const std::string& getResourceRoot() const;

    /// Subfolders tried before the folder itself, in order (e.g. {"hd"}); "" is always tried last.
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    /// The resolution folders as set (without the implicit "" at the end).
    std::vector<std::string> getSearchResolutionsOrder() const;
    /// Folders searched in order; relative ones are under the resource root. Empty means the root.
    void setSearchPaths(const std::vector<std::string>& paths);
    /// Appends one folder to the search paths.
    void addSearchPath(const std::string& path);
    /// The search paths as set.
    std::vector<std::string> getSearchPaths() const;

    /// The full path of a regular file: for each search path, each resolution folder, then the
    /// folder itself. Absolute paths pass through when they exist. "" when nothing is found.
    std::string fullPathForFilename(const std::string& name) const;
    /// The same into out (its storage reused: a name looked up again costs no heap); false
    /// with out empty when nothing is found.
    bool fullPathForFilename(const std::string& name, std::string& out) const;
    /// fullPathForFilename, else the first thing that stands under the name instead (a directory,
    /// a FIFO, a dangling link), so that a refusal to read it can name it; "" when nothing is there.
    std::string resolveForRead(const std::string& nameOrPath) const;
    /// Whether the name resolves to a regular file (or the absolute path is one).
    bool isFileExist(const std::string& nameOrPath) const;
    /// Size limits by kind of file: far above anything the game ships or writes, low enough that
    /// a file linked to a device or grown without end is refused before it eats the memory.
    static constexpr size_t kMaxTextBytes = 8u << 20;    // plists, skeletons, atlases, fonts, texts
    static constexpr size_t kMaxImageBytes = 64u << 20;  // compressed pictures
    static constexpr size_t kMaxStoreBytes = 16u << 20;  // the player's settings and records

    /// Reads the whole regular file at path (no search) into *out. The open never blocks (a FIFO
    /// or a device is refused, not waited on); a directory, a dangling link, a file larger than
    /// maxBytes, or one that cannot be read to its end is refused. On refusal *reason (if given)
    /// says why in words ("a FIFO, not a regular file", "permission denied", ...), *out is empty.
    static bool readRegularFile(const std::string& path, size_t maxBytes, std::string* out, std::string* reason);
    /// What readRegularFile would refuse, without reading: a file that cannot be opened without
    /// blocking, that is no regular file, or is larger than maxBytes. True when it would be read;
    /// else *reason says why. For readers that hand the path on (the sound players).
    static bool checkRegularFile(const std::string& path, size_t maxBytes, std::string* reason);
    /// The whole file as text; "" when it is missing or refused (a refusal is logged with the
    /// file and its reason; a plain missing name is not, callers say what was missing).
    std::string getStringFromFile(const std::string& nameOrPath, size_t maxBytes = kMaxTextBytes) const;
    /// The whole file as bytes; empty when it is missing or refused (logged as above).
    std::vector<uint8_t> getDataFromFile(const std::string& nameOrPath, size_t maxBytes = kMaxImageBytes) const;
    /// Like getStringFromFile, with the refusal's reason in *reason instead of the log
    /// ("not found" for a name that resolves to nothing). False when refused or missing.
    bool readFile(const std::string& nameOrPath, size_t maxBytes, std::string* out, std::string* reason) const;

    /// The folder of the player's data, ending with '/', made on first use; "" (the current
    /// folder) until the host sets one, as every host does before its first save.
    std::string getWritablePath() const;
    /// Replaces the writable folder (the host's data folder); made on first use.
    void setWritablePath(const std::string& dir);

    /// Writes the whole file or leaves the old one: a temporary file beside it, fsync, rename over
    /// the target, fsync of the folder. False (and a log line) on any failure.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);
    /// Appends data to the file at path with one write (the lines of two writers never mix),
    /// making the file when it is missing. It never follows a link and never blocks: a link (to a
    /// file or a device), a FIFO or a directory in its place is refused and left as it is. False,
    /// with a log line naming the file and the reason, on any refusal or failure.
    static bool appendToFile(const std::string& path, const std::string& data);
    /// Removes temporary files that writeFileAtomically left beside path when its process died
    /// mid-write (files of live processes are kept). Returns how many were removed.
    static int removeStaleTemporaryFiles(const std::string& path);
    /// Renames a file that cannot be used to "<path>.unreadable-<date>-<time>[-n]", never replacing
    /// another file, so a bad file is kept for a look later and never overwritten. False (errno
    /// set) when it cannot be moved; *asidePath gets the new name.
    static bool moveFileAside(const std::string& path, std::string* asidePath);
    /// writeFileAtomically of a text.
    static bool writeStringToFile(const std::string& text, const std::string& path);
    /// Makes a folder and its missing parents; true if it exists afterwards.
    static bool createDirectories(const std::string& dir);
    /// Whether path is an absolute path.
    static bool isAbsolutePath(const std::string& path);

    /// Forgets the cached name lookups (after files were added or removed under the root).
    void purge();
    /// Back to the start-up state: no root and no writable folder, no resolution folders,
    /// the root as the only search path (tests).
    void resetToDefaults();

private:
    // Searches the folders for name and caches what it finds ("" for nothing).
    std::string lookUp(const std::string& name) const;
    FileUtils();
    std::string resolvePath(const std::string& nameOrPath) const;

    mutable std::mutex mutex_;
    std::string resourceRoot_;
    std::vector<std::string> resolutions_;
    std::vector<std::string> searchPaths_;
    mutable std::map<std::string, std::string> fullPathCache_;
    mutable std::string writablePath_;
    mutable bool writableMade_ = false;
};

}  // namespace kit
