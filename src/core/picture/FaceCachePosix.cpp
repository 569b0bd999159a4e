// SPDX-License-Identifier: MIT
// POSIX: the cache in $XDG_CACHE_HOME/tessarin/label-faces, else $HOME/.cache/tessarin/label-faces;
// a file's state is its device, inode, size, and modification and change times.
#include "picture/FaceCacheSystem.h"
#include "system/Libraries.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace tessarin::face_cache::system {

std::string Directory() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/')
        return std::string(cache) + "/tessarin/label-faces";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache/tessarin/label-faces";
    return {};
}

bool MakeDirectories(const std::string& directory) {
    for (std::string::size_type slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        ::mkdir(directory.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return std::nullopt;
    return text;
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
    std::ostringstream state;
    state << info.st_dev << ' ' << info.st_ino << ' ' << info.st_size << ' ' << info.st_mtim.tv_sec << '.'
          << info.st_mtim.tv_nsec << ' ' << info.st_ctim.tv_sec << '.' << info.st_ctim.tv_nsec;
    return state.str();
}

// The user's own configuration of fontconfig's standard set-up. (The home directory itself
// changes too often to be one.)
std::vector<std::string> ConfigurationPlaces() {
    std::vector<std::string> places;
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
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
