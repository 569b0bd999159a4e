// SPDX-License-Identifier: MIT
// An entry is a text file named after its query: a header line, the key's lines, the face, its
// glyphs, then a line per dependency, each path last on its line. A file that does not read back exactly is
// ignored (and replaced by the next lookup). The system's part (its places, its file states) is in
// FaceCacheSystem.h.
#include "picture/FaceCache.h"

#include "files/OutputFile.h"
#include "picture/FaceCacheSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <sstream>

namespace tessarin::face_cache {

namespace {

constexpr const char* Magic = "tessarin label face 2";

// How the kept glyphs were rendered (LabelFont.cpp): a new way is a new key.
constexpr const char* Rendering = "glyphs monochrome hinted";

// The environment fontconfig reads on every system.
const char* const Environment[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                   "XDG_CONFIG_HOME", "XDG_DATA_HOME", "FC_LANG", "LANGUAGE", "LC_ALL",
                                   "LC_CTYPE", "LANG",
                                   // FreeType's: its hinting and rendering settings
                                   "FREETYPE_PROPERTIES"};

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

// Everything an entry is checked against except its dependencies' states (the libraries' own
// among them: nothing here loads them).
std::string Key(const std::string& family, int pixelHeight) {
    std::ostringstream key;
    key << Magic << '\n'
        << Rendering << '\n'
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

// "glyph <name> <left> <top> <width> <height> <advance> <ink>": the ink a '0' or '1' a pixel, row
// after row, or "-" for none.
std::string GlyphLine(const std::string& name, const Glyph& glyph) {
    std::string line = "glyph " + name;
    for (const int value : {glyph.Left, glyph.Top, glyph.Width, glyph.Height, glyph.Advance})
        line += ' ' + std::to_string(value);
    line += ' ';
    if (glyph.Ink.empty())
        line += '-';
    for (const std::uint8_t pixel : glyph.Ink)
        line += pixel != 0 ? '1' : '0';
    return line + '\n';
}

// The glyph of a line GlyphLine wrote under `name`; nothing for any other line.
std::optional<Glyph> ReadGlyph(const std::string& line, const std::string& name) {
    std::istringstream fields(line);
    std::string word, named, ink;
    Glyph glyph;
    if (!(fields >> word >> named >> glyph.Left >> glyph.Top >> glyph.Width >> glyph.Height >>
          glyph.Advance >> ink) ||
        word != "glyph" || named != name || !fields.eof() || glyph.Width < 0 || glyph.Height < 0)
        return std::nullopt;
    const auto pixels = static_cast<std::size_t>(glyph.Width) * static_cast<std::size_t>(glyph.Height);
    if (ink == "-" ? pixels != 0 : ink.size() != pixels || ink.find_first_not_of("01") != std::string::npos)
        return std::nullopt;
    if (ink != "-")
        for (const char pixel : ink)
            glyph.Ink.push_back(pixel == '1' ? 1 : 0);
    return glyph;
}

// The glyphs' lines that follow the face's line in an entry.
std::string GlyphLines(const Glyphs& glyphs) {
    std::string lines = "baseline " + std::to_string(glyphs.Baseline) + '\n';
    for (std::size_t at = 0; at < glyphs.Capitals.size(); ++at)
        lines += GlyphLine(std::string(1, static_cast<char>('A' + at)), glyphs.Capitals[at]);
    return lines + GlyphLine("missing", glyphs.Missing);
}

// The glyphs from the lines after the face's; nothing when they are not all there as written.
std::optional<Glyphs> ReadGlyphs(std::istream& file) {
    std::string line;
    Glyphs glyphs;
    if (!std::getline(file, line) || line.rfind("baseline ", 0) != 0)
        return std::nullopt;
    try {
        std::size_t end = 0;
        glyphs.Baseline = std::stoi(line.substr(9), &end);
        if (end != line.size() - 9)
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    for (std::size_t at = 0; at <= glyphs.Capitals.size(); ++at) {
        const bool missing = at == glyphs.Capitals.size();
        std::optional<Glyph> glyph;
        if (std::getline(file, line))
            glyph = ReadGlyph(line, missing ? "missing" : std::string(1, static_cast<char>('A' + at)));
        if (!glyph)
            return std::nullopt;
        (missing ? glyphs.Missing : glyphs.Capitals[at]) = std::move(*glyph);
    }
    return glyphs;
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
    face.Rendered = ReadGlyphs(file);
    if (!face.Rendered)
        return std::nullopt;
    bool ended = false;
    bool faceChecked = false;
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
        faceChecked = faceChecked || line.compare(tab + 1, std::string::npos, face.File) == 0;
        ++dependencies;
    }
    if (!ended || dependencies == 0 || face.File.empty())
        return std::nullopt;
    // The glyphs are the face's only while its file is as it was when they were rendered.
    if (!faceChecked)
        face.Rendered.reset();
    return face;
}

void Write(const std::string& family, int pixelHeight, const Face& face,
           std::vector<std::string> dependencies) {
    const std::string directory = system::Directory();
    if (directory.empty() || !Printable(family) || !Printable(face.File))
        return;
    if (!face.Rendered)
        return;
    for (std::string& path : system::ConfigurationPlaces())
        dependencies.push_back(std::move(path));
    for (std::string& path : system::LibraryFiles())
        dependencies.push_back(std::move(path));
    dependencies.push_back(face.File);
    std::sort(dependencies.begin(), dependencies.end());
    dependencies.erase(std::unique(dependencies.begin(), dependencies.end()), dependencies.end());
    std::string text = Key(family, pixelHeight) + "face " + std::to_string(face.Index) + ' ' + face.File +
                       '\n' + GlyphLines(*face.Rendered);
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
