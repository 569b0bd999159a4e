// SPDX-License-Identifier: MIT
// An entry is a text file named after its query: a header line, the key's lines, the face, then a
// line per dependency, each path last on its line. A file that does not read back exactly is
// ignored (and replaced by the next lookup). The system's part (its places, its file states) is in
// FaceCacheSystem.h.
#include "picture/FaceCache.h"

#include "files/OutputFile.h"
#include "picture/FaceCacheSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <fontconfig/fontconfig.h>
#include <sstream>

namespace tessarin::face_cache {

namespace {

constexpr const char* Magic = "tessarin label face 1";

// The environment fontconfig reads on every system.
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

std::string EntryName(const std::string& family, int pixelHeight) {
    // The family in the name only as letters and digits; the entry holds it in full.
    std::string name;
    for (const char c : family)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "-" + std::to_string(pixelHeight);
}

// Everything an entry is checked against except its dependencies' states.
std::string Key(const std::string& family, int pixelHeight) {
    std::ostringstream key;
    key << Magic << '\n'
        << "fontconfig " << FcGetVersion() << '\n'
        << "query " << pixelHeight << ' ' << family << '\n'
        << system::SystemKey();
    for (const std::span<const char* const> names :
         {std::span<const char* const>(Environment), system::MoreSteeringVariables()})
        for (const char* name : names)
            key << "env " << name << Variable(name) << '\n';
    return key.str();
}

bool Printable(const std::string& text) {
    return text.find('\n') == std::string::npos && text.find('\0') == std::string::npos;
}

} // namespace

std::optional<Face> Read(const std::string& family, int pixelHeight) {
    const std::string directory = system::Directory();
    if (directory.empty() || !Printable(family))
        return std::nullopt;
    const std::optional<std::string> text =
        system::ReadWhole(OutputPath(directory, EntryName(family, pixelHeight)));
    const std::string key = Key(family, pixelHeight);
    if (!text || text->compare(0, key.size(), key) != 0)
        return std::nullopt;
    std::istringstream file(text->substr(key.size()));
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
        if (tab == std::string::npos || system::StateOf(line.substr(tab + 1)) != line.substr(0, tab))
            return std::nullopt;
        ++dependencies;
    }
    if (!ended || dependencies == 0 || face.File.empty())
        return std::nullopt;
    return face;
}

void Write(const std::string& family, int pixelHeight, const Face& face,
           std::vector<std::string> dependencies) {
    const std::string directory = system::Directory();
    if (directory.empty() || !Printable(family) || !Printable(face.File))
        return;
    for (std::string& path : system::ConfigurationPlaces())
        dependencies.push_back(std::move(path));
    dependencies.push_back(face.File);
    std::sort(dependencies.begin(), dependencies.end());
    dependencies.erase(std::unique(dependencies.begin(), dependencies.end()), dependencies.end());
    std::string text =
        Key(family, pixelHeight) + "face " + std::to_string(face.Index) + ' ' + face.File + '\n';
    for (const std::string& path : dependencies) {
        if (!Printable(path))
            return;
        text += system::StateOf(path) + '\t' + path + '\n';
    }
    text += "end\n";

    // Through the safe writer: a temporary of its own beside the name (runs and threads writing
    // at once never share one), renamed over the entry, so a run reading meanwhile sees the old
    // entry or the new one.
    if (!system::MakeDirectories(directory))
        return;
    try {
        const OutputDirectory place = OutputDirectory::Open(directory);
        PendingFile entry(place, EntryName(family, pixelHeight), {});
        entry.Write(text);
        entry.Replace();
    } catch (...) {
        // a cache that cannot be written is left alone
    }
}

} // namespace tessarin::face_cache
