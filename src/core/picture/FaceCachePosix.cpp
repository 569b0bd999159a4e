// SPDX-License-Identifier: MIT
// POSIX: the cache in $XDG_CACHE_HOME/tessarin/label-faces, else $HOME/.cache/tessarin/label-faces;
// a file's state is its device, inode, size, and modification and change times.
#include "picture/FaceCacheSystem.h"
#include "system/Libraries.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::face_cache::system {

// Answers the label-face cache's questions about the system from the environment and stat, keeping
// nothing between calls. Read and Write both start from Directory, where an empty result turns the
// cache off. Write records what StateOf returns and a later Read compares it as text, so changing
// the format makes existing entries miss.
std::string Directory() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative or empty value counts as unset, so the cache never follows the current directory.
    if (cache != nullptr && cache[0] == '/')
        return std::string(cache) + "/tessarin/label-faces";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache/tessarin/label-faces";
    return {};
}

bool MakeDirectories(const std::string& directory) {
    // Starting at 1 skips the root's slash: "/a/b" makes "/a", then, with slash at npos, the whole
    // "/a/b". Results are ignored because existing directories fail too; the stat below decides.
    for (std::string::size_type slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        ::mkdir(directory.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> ReadWhole(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(file, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ::close(file);
            if (count < 0)
                return std::nullopt;
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

namespace {

// What chooses the library files the loader takes (besides its cache, a dependency). The tests'
// own choice of them (system/LazyLoading.cpp) is left out, so a test can show that a kept face
// loads neither library.
const char* const Environment[] = {"LD_LIBRARY_PATH", "LD_PRELOAD"};

} // namespace

std::span<const char* const> MoreSteeringVariables() {
    return Environment;
}

std::string SystemKey() {
    return {};
}

std::string StateOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return "missing";
    // "<device> <inode> <size> <modified s>.<ns> <changed s>.<ns>"
    std::string state;
    state.reserve(96);
    const auto put = [&](auto value, std::string_view after) {
        char digits[24];
        state.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        state += after;
    };
    put(info.st_dev, " ");
    put(info.st_ino, " ");
    put(info.st_size, " ");
    put(info.st_mtim.tv_sec, ".");
    put(info.st_mtim.tv_nsec, " ");
    put(info.st_ctim.tv_sec, ".");
    put(info.st_ctim.tv_nsec, "");
    return state;
}

// The user's own configuration of fontconfig's standard set-up. (The home directory itself
// changes too often to be one.)
std::vector<std::string> ConfigurationPlaces() {
    std::vector<std::string> places;
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over for .config under HOME.
    std::string configHome = config != nullptr && config[0] == '/' ? std::string(config) : std::string();
    if (configHome.empty() && home != nullptr)
        configHome = std::string(home) + "/.config";
    if (!configHome.empty())
        for (const char* place : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"})
            places.push_back(configHome + place);
    if (home != nullptr)
        for (const char* place : {"/.fonts.conf", "/.fonts.conf.d"})
            places.push_back(std::string(home) + place);
    return places;
}

} // namespace tessarin::face_cache::system

namespace tessarin::face_cache::system {

std::vector<std::string> LibraryFiles() {
    std::vector<std::string> files{"/etc/ld.so.cache"};
    for (const SharedLibrary library : {SharedLibrary::FreeType, SharedLibrary::Fontconfig})
        if (std::string file = LibraryFile(library); !file.empty())
            files.push_back(std::move(file));
    return files;
}

} // namespace tessarin::face_cache::system
