/*
 * Turns the variables of the process into a HostEnvironment, filling in fallbacks for the two
 * folders. Both folders pass through withSlash, so a file name can be appended directly; nothing
 * here creates them or checks that they exist.
 */
#include "process_environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace skyhop {

namespace {

std::string environmentValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An empty path stays empty, as a lone slash would turn "not set" into the root folder.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

// SKYHOP_DATA_DIR is taken as the folder itself, while the shared places get a subfolder:
// XDG_DATA_HOME=/data gives /data/skyhop/.
std::string writablePathFromEnvironment() {
    std::string dir = environmentValue("SKYHOP_DATA_DIR");
    if (!dir.empty()) return withSlash(dir);
    // A relative XDG_DATA_HOME is invalid and ignored.
    dir = environmentValue("XDG_DATA_HOME");
    if (!dir.empty() && dir[0] == '/') return withSlash(dir) + "skyhop/";
    std::string home = environmentValue("HOME");
    // Without HOME the user database is asked for the home folder.
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir ? pw->pw_dir : "";
    }
    if (home.empty()) home = "/tmp";
    return withSlash(home) + ".local/share/skyhop/";
}

}  // namespace

HostEnvironment readHostEnvironment() {
    HostEnvironment env;
    env.resourceRoot = environmentValue("SKYHOP_ASSETS");
    if (env.resourceRoot.empty()) env.resourceRoot = SKYHOP_DEFAULT_ASSETS;
    env.resourceRoot = withSlash(env.resourceRoot);
    env.writablePath = writablePathFromEnvironment();
    env.silentAudio = environmentValue("SKYHOP_AUDIO") == "silent";
    env.locale = environmentValue("LANG");
    env.seed = environmentValue("SKYHOP_SEED");
    return env;
}

}  // namespace skyhop
