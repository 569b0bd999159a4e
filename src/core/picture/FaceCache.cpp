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
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>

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
    std::string key = std::string(Magic) + '\n' + Rendering + '\n' + "query " + std::to_string(pixelHeight) +
                      ' ' + family + '\n' + system::SystemKey();
    for (const std::span<const char* const> names :
         {std::span<const char* const>(Environment), system::MoreSteeringVariables()})
        for (const char* name : names)
            key += std::string("env ") + name + Variable(name) + '\n';
    return key;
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

// An entry's text, read a field at a time. Every read fails (returns false) when the text does
// not go on as asked; a failed read leaves the rest undefined.
class Fields {
public:
    explicit Fields(std::string_view text) : FText(text) {}

    // The next whole line, without its end; false at the end or for a last line without one.
    bool Line(std::string_view& line) {
        const std::string_view::size_type end = FText.find('\n');
        if (end == std::string_view::npos)
            return false;
        line = FText.substr(0, end);
        FText.remove_prefix(end + 1);
        return true;
    }

    // Takes `word` when the text goes on with it.
    bool Word(std::string_view word) {
        if (FText.substr(0, word.size()) != word)
            return false;
        FText.remove_prefix(word.size());
        return true;
    }

    // A decimal number, a minus sign allowed.
    bool Number(int& value) {
        const auto [end, error] = std::from_chars(FText.data(), FText.data() + FText.size(), value);
        if (error != std::errc())
            return false;
        FText.remove_prefix(static_cast<std::size_t>(end - FText.data()));
        return true;
    }

    // Whether all of the text has been read.
    bool Ended() const { return FText.empty(); }

private:
    std::string_view FText;
};

// The glyph of a line GlyphLine wrote under `name`; nothing for any other line.
std::optional<Glyph> ReadGlyph(std::string_view line, const std::string& name) {
    Fields fields(line);
    Glyph glyph;
    if (!fields.Word("glyph ") || !fields.Word(name))
        return std::nullopt;
    for (int* value : {&glyph.Left, &glyph.Top, &glyph.Width, &glyph.Height, &glyph.Advance})
        if (!fields.Word(" ") || !fields.Number(*value))
            return std::nullopt;
    if (!fields.Word(" ") || glyph.Width < 0 || glyph.Height < 0)
        return std::nullopt;
    const std::string_view ink = line.substr(line.rfind(' ') + 1);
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

// A line that is `word` and a number, and nothing else.
bool NumberLine(std::string_view line, std::string_view word, int& value) {
    Fields fields(line);
    return fields.Word(word) && fields.Number(value) && fields.Ended();
}

// The glyphs from the lines after the face's; nothing when they are not all there as written.
std::optional<Glyphs> ReadGlyphs(Fields& file) {
    std::string_view line;
    Glyphs glyphs;
    if (!file.Line(line) || !NumberLine(line, "baseline ", glyphs.Baseline))
        return std::nullopt;
    for (std::size_t at = 0; at <= glyphs.Capitals.size(); ++at) {
        const bool missing = at == glyphs.Capitals.size();
        std::optional<Glyph> glyph;
        if (file.Line(line))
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
    if (!text)
        return std::nullopt;
    Fields file(*text);
    Face face;
    std::string_view line;
    if (!file.Word(Key(family, pixelHeight)) || !file.Word("face ") || !file.Number(face.Index) ||
        !file.Word(" ") || !file.Line(line) || line.empty())
        return std::nullopt;
    face.File = line;
    face.Rendered = ReadGlyphs(file);
    if (!face.Rendered)
        return std::nullopt;
    bool faceChecked = false;
    std::size_t dependencies = 0;
    for (;;) {
        if (!file.Line(line))
            return std::nullopt;
        if (line == "end")
            break;
        // "<state>\t<path>": the state as StateOf gives it now.
        const std::string_view::size_type tab = line.find('\t');
        if (tab == std::string_view::npos)
            return std::nullopt;
        const std::string_view path = line.substr(tab + 1);
        if (system::StateOf(std::string(path)) != line.substr(0, tab))
            return std::nullopt;
        faceChecked = faceChecked || path == face.File;
        ++dependencies;
    }
    if (dependencies == 0)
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
