// SPDX-License-Identifier: MIT
// An entry is a text file named after its query: a header line, the key's lines, the face, then a
// line per dependency, each path last on its line. A file that does not read back exactly is
// ignored (and replaced by the next lookup).
#include "picture/FaceCache.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin::face_cache {

namespace {

constexpr const char* Magic = "tessarin label face 1";

const char* const Environment[] = {"FONTCONFIG_FILE",
                                   "FONTCONFIG_PATH",
                                   "FONTCONFIG_SYSROOT",
                                   "HOME",
                                   "XDG_CONFIG_HOME",
                                   "XDG_DATA_HOME",
                                   "FC_LANG",
                                   "LANGUAGE",
                                   "LC_ALL",
                                   "LC_CTYPE",
                                   "LANG"};

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    std::string text(value == nullptr ? "-" : "=");
    if (value != nullptr)
        text += value;
    return text;
}

// The cache's directory, or empty when there is none.
std::string CacheDirectory() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/')
        return std::string(cache) + "/tessarin/label-faces";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache/tessarin/label-faces";
    return {};
}

std::string EntryPath(const std::string& directory, const std::string& family, int pixelHeight) {
    // The family in the name only as letters and digits; the entry holds it in full.
    std::string name;
    for (const char c : family)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return directory + "/" + name + "-" + std::to_string(pixelHeight);
}

// The state of what stands at `path`: one line, "missing" when nothing does.
std::string StateOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return "missing";
    std::ostringstream state;
    state << info.st_dev << ' ' << info.st_ino << ' ' << info.st_size << ' ' << info.st_mtim.tv_sec << '.'
          << info.st_mtim.tv_nsec << ' ' << info.st_ctim.tv_sec << '.' << info.st_ctim.tv_nsec;
    return state.str();
}

// The places fontconfig's standard configuration reads the user's own configuration from, if
// they exist: none of them shows in the list of files loaded while it is missing. (The home
// directory itself changes too often to be one.)
std::vector<std::string> UserConfigurationPlaces() {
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

// Everything an entry is checked against except its dependencies' states.
std::string Key(const std::string& family, int pixelHeight) {
    std::ostringstream key;
    key << Magic << '\n'
        << "fontconfig " << FcGetVersion() << '\n'
        << "query " << pixelHeight << ' ' << family << '\n';
    for (const char* name : Environment)
        key << "env " << name << Variable(name) << '\n';
    return key.str();
}

bool Printable(const std::string& text) {
    return text.find('\n') == std::string::npos && text.find('\0') == std::string::npos;
}

} // namespace

std::optional<Face> Read(const std::string& family, int pixelHeight) {
    const std::string directory = CacheDirectory();
    if (directory.empty() || !Printable(family))
        return std::nullopt;
    std::ifstream file(EntryPath(directory, family, pixelHeight));
    if (!file)
        return std::nullopt;
    const std::string key = Key(family, pixelHeight);
    std::string text(key.size(), '\0');
    if (!file.read(text.data(), static_cast<std::streamsize>(text.size())) || text != key)
        return std::nullopt;
    Face face;
    std::string line;
    if (!std::getline(file, line) || line.rfind("face ", 0) != 0)
        return std::nullopt;
    const std::string::size_type space = line.find(' ', 5);
    if (space == std::string::npos)
        return std::nullopt;
    try {
        face.Index = std::stoi(line.substr(5, space - 5));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    face.File = line.substr(space + 1);
    bool ended = false;
    std::size_t dependencies = 0;
    while (std::getline(file, line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        // "<state>\t<path>": the state as StateOf gives it now.
        const std::string::size_type tab = line.find('\t');
        if (tab == std::string::npos || StateOf(line.substr(tab + 1)) != line.substr(0, tab))
            return std::nullopt;
        ++dependencies;
    }
    if (!ended || dependencies == 0 || face.File.empty())
        return std::nullopt;
    return face;
}

void Write(const std::string& family, int pixelHeight, const Face& face,
           std::vector<std::string> dependencies) {
    const std::string directory = CacheDirectory();
    if (directory.empty() || !Printable(family) || !Printable(face.File))
        return;
    dependencies.push_back(face.File);
    for (std::string& place : UserConfigurationPlaces())
        dependencies.push_back(std::move(place));
    std::string text =
        Key(family, pixelHeight) + "face " + std::to_string(face.Index) + ' ' + face.File + '\n';
    for (const std::string& path : dependencies) {
        if (!Printable(path))
            return;
        text += StateOf(path) + '\t' + path + '\n';
    }
    text += "end\n";

    // The directories made as needed, the entry written beside its name and renamed over it.
    for (std::string::size_type slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        ::mkdir(directory.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
    const std::string path = EntryPath(directory, family, pixelHeight);
    // A temporary of its own (mkstemp), so runs and threads writing at once never share one.
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return;
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t count = ::write(descriptor, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        done += written ? static_cast<std::size_t>(count) : 0;
    }
    if (::close(descriptor) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0)
        std::remove(temporary.c_str());
}

} // namespace tessarin::face_cache
