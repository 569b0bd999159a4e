// SPDX-License-Identifier: MIT
// Every glyph the labels can use is rendered once into a mask of black and white pixels, the
// capitals when the font is made, the others when first drawn or measured; drawing a text then
// only copies masks. A label ("START", "GOAL") costs seven glyphs, not all ninety-five. A face
// found in the cache comes with its capitals as they were rendered (FaceCache.h): FreeType is
// then loaded, and the face opened, only for another character.
#include "picture/LabelFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Exceptions.h"
#include "files/OutputFile.h"
#include "picture/FaceCache.h"
#include "system/Libraries.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessarin {

namespace {

// The characters rendered in advance: printable ASCII. Any other byte draws the face's missing
// glyph.
constexpr unsigned char FirstCached = 0x20;
constexpr unsigned char LastCached = 0x7e;

struct FreeTypeLibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using FreeTypeLibrary = std::unique_ptr<std::remove_pointer_t<FT_Library>, FreeTypeLibraryDeleter>;

struct FreeTypeFaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FreeTypeFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, FreeTypeFaceDeleter>;

struct FcPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

struct FcConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigDeleter>;

struct FcFontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDeleter>;

// 26.6 fixed point to whole pixels, halves rounded up.
int RoundPixels(FT_Pos value) {
    return static_cast<int>((value + 32) >> 6);
}

// One rendered glyph (kept with the face, so as FaceCache.h holds it).
using GlyphMask = face_cache::Glyph;

bool InkAt(const GlyphMask& glyph, int column, int row) {
    return glyph.Ink[static_cast<std::size_t>(row) * static_cast<std::size_t>(glyph.Width) + column] != 0;
}

// Loads glyph `index` rendered in monochrome (hinted) and returns it with Top still measured from
// the baseline upwards (FreeType's bitmap_top); the caller moves it into the text cell.
GlyphMask RenderGlyph(FT_Face face, FT_UInt index) {
    GlyphMask glyph;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return glyph; // a glyph FreeType cannot render is drawn as nothing
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.Advance = RoundPixels(slot->advance.x);
    glyph.Left = slot->bitmap_left;
    glyph.Top = slot->bitmap_top;
    glyph.Width = static_cast<int>(bitmap.width);
    glyph.Height = static_cast<int>(bitmap.rows);
    glyph.Ink.assign(static_cast<std::size_t>(glyph.Width) * static_cast<std::size_t>(glyph.Height), 0);
    for (int row = 0; row < glyph.Height; ++row) {
        // The pitch is negative for bitmaps stored bottom row first.
        const std::ptrdiff_t sourceRow = bitmap.pitch >= 0 ? row : glyph.Height - 1 - row;
        const unsigned char* source = bitmap.buffer + sourceRow * std::abs(bitmap.pitch);
        std::uint8_t* target = glyph.Ink.data() + static_cast<std::size_t>(row) * glyph.Width;
        for (int column = 0; column < glyph.Width; ++column) {
            switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_MONO: // one bit a pixel, most significant bit first
                target[column] = (source[column >> 3] >> (7 - (column & 7))) & 1;
                break;
            case FT_PIXEL_MODE_GRAY: // an embedded grey strike: no grey in the picture, so threshold
                target[column] = source[column] >= 128 ? 1 : 0;
                break;
            default: // colour strikes have no place in a black and white label
                break;
            }
        }
    }
    return glyph;
}

// FreeType's face `faceIndex` of `fontFile` at `pixelHeight`, with its library.
std::pair<FreeTypeLibrary, FreeTypeFace> OpenFace(const std::string& fontFile, int pixelHeight,
                                                  int faceIndex) {
    if (pixelHeight < 1)
        throw FontFileError(fontFile);
    RequireLibrary(SharedLibrary::FreeType);
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0)
        throw FontFileError(fontFile);
    FreeTypeLibrary library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), fontFile.c_str(), faceIndex, &rawFace) != 0)
        throw FontFileError(fontFile);
    FreeTypeFace face(rawFace);
    // The em is pixelHeight pixels: the character height without internal leading. A bitmap-only
    // face without a strike of that height is refused here.
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixelHeight)) != 0)
        throw FontFileError(fontFile);
    return {std::move(library), std::move(face)};
}

} // namespace

struct LabelFont::Impl {
    std::string FontFile;
    int FaceIndex = 0;
    int PixelHeight = 0;
    int Baseline = 0;
    // The face stays open for the glyphs rendered on first use (opened then, for a face whose
    // capitals were kept); FreeType may use it from one thread at a time only.
    mutable FreeTypeLibrary Library;
    mutable FreeTypeFace Face;
    mutable std::mutex FaceInUse;
    mutable std::array<GlyphMask, LastCached - FirstCached + 1> Glyphs;
    mutable std::array<std::once_flag, LastCached - FirstCached + 1> Rendered;
    GlyphMask Missing;

    // Glyph `code`'s mask, rendered the first time it is asked for, its Top moved into the text
    // cell. Safe from several threads at once. Raises Exception when a kept face's file can no
    // longer be opened.
    const GlyphMask& Cached(unsigned code) const {
        const std::size_t at = code - FirstCached;
        std::call_once(Rendered[at], [&] {
            std::lock_guard lock(FaceInUse);
            if (!Face)
                std::tie(Library, Face) = OpenFace(FontFile, PixelHeight, FaceIndex);
            GlyphMask glyph = RenderGlyph(Face.get(), FT_Get_Char_Index(Face.get(), code));
            glyph.Top = Baseline - glyph.Top;
            Glyphs[at] = std::move(glyph);
        });
        return Glyphs[at];
    }

    const GlyphMask& GlyphFor(char character) const {
        const auto code = static_cast<unsigned char>(character);
        if (code < FirstCached || code > LastCached)
            return Missing;
        return Cached(code);
    }
};

int LabelFont::PixelHeightFor(int points, int pixelsPerInch) {
    const std::int64_t product = static_cast<std::int64_t>(points) * pixelsPerInch;
    const std::int64_t rounded = product >= 0 ? (product + 36) / 72 : -((-product + 36) / 72);
    return static_cast<int>(rounded);
}

LabelFont::LabelFont(const std::string& fontFile, int pixelHeight, int faceIndex)
    : FImpl(std::make_unique<Impl>()) {
    auto [library, face] = OpenFace(fontFile, pixelHeight, faceIndex);
    // The capitals are rendered now: the text cell's top is the top of the tallest of them, so a
    // text of capitals starts in the cell's first row and the whole cell height is left for the
    // capitals and what hangs below. Every other character waits for its first use.
    face_cache::Glyphs rendered;
    std::optional<int> capitalTop;
    for (unsigned code = 'A'; code <= 'Z'; ++code) {
        GlyphMask& glyph = rendered.Capitals[code - 'A'];
        glyph = RenderGlyph(face.get(), FT_Get_Char_Index(face.get(), code));
        if (glyph.Height > 0)
            capitalTop = std::max(capitalTop.value_or(glyph.Top), glyph.Top);
    }
    rendered.Baseline = capitalTop.value_or(RoundPixels(face->size->metrics.ascender));
    for (GlyphMask& glyph : rendered.Capitals)
        glyph.Top = rendered.Baseline - glyph.Top;
    rendered.Missing = RenderGlyph(face.get(), 0);
    rendered.Missing.Top = rendered.Baseline - rendered.Missing.Top;
    Take(fontFile, pixelHeight, faceIndex, std::move(rendered));
    FImpl->Library = std::move(library);
    FImpl->Face = std::move(face);
}

LabelFont::LabelFont(const std::string& fontFile, int pixelHeight, int faceIndex, face_cache::Glyphs glyphs)
    : FImpl(std::make_unique<Impl>()) {
    Take(fontFile, pixelHeight, faceIndex, std::move(glyphs));
}

void LabelFont::Take(const std::string& fontFile, int pixelHeight, int faceIndex, face_cache::Glyphs glyphs) {
    FImpl->FontFile = fontFile;
    FImpl->FaceIndex = faceIndex;
    FImpl->PixelHeight = pixelHeight;
    FImpl->Baseline = glyphs.Baseline;
    for (unsigned code = 'A'; code <= 'Z'; ++code)
        std::call_once(FImpl->Rendered[code - FirstCached],
                       [&] { FImpl->Glyphs[code - FirstCached] = std::move(glyphs.Capitals[code - 'A']); });
    FImpl->Missing = std::move(glyphs.Missing);
}

face_cache::Glyphs LabelFont::Kept() const {
    face_cache::Glyphs glyphs;
    glyphs.Baseline = FImpl->Baseline;
    for (unsigned code = 'A'; code <= 'Z'; ++code)
        glyphs.Capitals[code - 'A'] = FImpl->Cached(code);
    glyphs.Missing = FImpl->Missing;
    return glyphs;
}

LabelFont::LabelFont(LabelFont&&) noexcept = default;
LabelFont& LabelFont::operator=(LabelFont&&) noexcept = default;
LabelFont::~LabelFont() = default;

int LabelFont::PixelHeight() const {
    return FImpl->PixelHeight;
}

const std::string& LabelFont::FontFile() const {
    return FImpl->FontFile;
}

int LabelFont::FaceIndex() const {
    return FImpl->FaceIndex;
}

int LabelFont::Baseline() const {
    return FImpl->Baseline;
}

int LabelFont::TextWidth(std::string_view text) const {
    int width = 0;
    for (const char character : text)
        width += FImpl->GlyphFor(character).Advance;
    return width;
}

void LabelFont::TextOut(Raster& picture, int x, int y, std::string_view text, Rgb colour) const {
    // 64-bit positions: a pen far outside the picture neither overflows nor wraps back into it.
    std::int64_t penX = x;
    for (const char character : text) {
        const GlyphMask& glyph = FImpl->GlyphFor(character);
        const std::int64_t left = penX + glyph.Left;
        const std::int64_t top = static_cast<std::int64_t>(y) + glyph.Top;
        const int firstColumn = static_cast<int>(std::clamp<std::int64_t>(-left, 0, glyph.Width));
        const int endColumn =
            static_cast<int>(std::clamp<std::int64_t>(picture.Width() - left, 0, glyph.Width));
        const int firstRow = static_cast<int>(std::clamp<std::int64_t>(-top, 0, glyph.Height));
        const int endRow =
            static_cast<int>(std::clamp<std::int64_t>(picture.Height() - top, 0, glyph.Height));
        for (int row = firstRow; row < endRow; ++row)
            for (int column = firstColumn; column < endColumn; ++column)
                if (InkAt(glyph, column, row))
                    picture.PutPixel(static_cast<std::int32_t>(left + column),
                                     static_cast<std::int32_t>(top + row), colour);
        penX += glyph.Advance;
    }
}

namespace {

// The fonts fontconfig offers for `family`, best first, at the given pixel size, regular and
// upright.
FcFontSetPtr SortedFonts(FcConfig* config, const std::string& family, int pixelHeight) {
    const FcPatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return nullptr;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixelHeight);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern))
        return nullptr;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return FcFontSetPtr(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
}

bool HasFamily(FcPattern* font, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0)
            return true;
    return false;
}

// The first font of the set (of the family `family`, when given) that FreeType loads at
// pixelHeight.
std::optional<LabelFont> FirstUsable(FcFontSet* fonts, const std::string* family, int pixelHeight) {
    if (fonts == nullptr)
        return std::nullopt;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        if (family != nullptr && !HasFamily(font, *family))
            continue;
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        try {
            return LabelFont(reinterpret_cast<const char*>(file), pixelHeight, index);
        } catch (const Exception&) {
            // not loadable at this size: try the next candidate
        }
    }
    return std::nullopt;
}

// What a lookup read: the configuration files fontconfig loaded and the directories holding them,
// and the font directories it scanned.
std::vector<std::string> LookupDependencies(FcConfig* config) {
    std::vector<std::string> paths;
    const auto add = [&](FcStrList* list, bool withParent) {
        if (list == nullptr)
            return;
        while (FcChar8* path = FcStrListNext(list)) {
            paths.emplace_back(reinterpret_cast<const char*>(path));
            // On Windows either separator, as fontconfig writes both.
            if (std::string parent = DirectoryTextOf(paths.back()); withParent && !parent.empty())
                paths.push_back(std::move(parent));
        }
        FcStrListDone(list);
    };
    add(FcConfigGetConfigFiles(config), true);
    add(FcConfigGetFontDirs(config), false);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

// The face asked for by name when the family wanted is not installed: DejaVu Sans Mono, from
// fonts-dejavu-core.
constexpr const char* StandInFamily = "DejaVu Sans Mono";

} // namespace

LabelFont LabelFont::Find(std::string_view family, int points, int pixelsPerInch,
                          Configuration configuration) {
    const int pixelHeight = PixelHeightFor(points, pixelsPerInch);
    const std::string familyName(family);
    const Exception notFound("フォント " + familyName + " が見つかりません",
                             {N_("font {1} not found"), {familyName}}, {});
    if (pixelHeight < 1)
        throw notFound;
    // A lookup that could not open fontconfig's files or the fonts for want of descriptors finds
    // nothing: the reason is given with the message, so it does not read as a missing font.
    errno = 0;
    const auto notFoundWithReason = [&] {
        return errno == EMFILE || errno == ENFILE
                   ? Exception(notFound.Message(), notFound.Said(), SystemReason(errno))
                   : notFound;
    };
    // A lookup with a configuration of its own takes the face the last one found, while nothing
    // that lookup read has changed (FaceCache.h).
    const bool own = configuration == Configuration::Own;
    if (own)
        if (std::optional<face_cache::Face> cached = face_cache::Read(familyName, pixelHeight)) {
            // With its glyphs: nothing to render, nor to load.
            if (cached->Rendered)
                return LabelFont(cached->File, pixelHeight, cached->Index, std::move(*cached->Rendered));
            try {
                return LabelFont(cached->File, pixelHeight, cached->Index);
            } catch (const Exception&) {
                // no longer loadable: looked up again
            }
        }
    // Raised here, not taken for a font that does not load.
    RequireLibrary(SharedLibrary::Fontconfig);
    // The shared configuration is held by a reference of our own and only read; fontconfig lets
    // several threads read it at once.
    const FcConfigPtr config(own ? FcInitLoadConfigAndFonts() : FcConfigReference(nullptr));
    if (!config)
        throw notFoundWithReason();
    const auto found = [&](LabelFont font) {
        if (own)
            face_cache::Write(familyName, pixelHeight, {font.FontFile(), font.FaceIndex(), font.Kept()},
                              LookupDependencies(config.get()));
        return font;
    };
    // fontconfig always offers something; only a face that really is of the family counts. In
    // its place the same face on every machine (the packages depend on it), so the same seed
    // gives the same bytes; whatever monospace face fontconfig prefers comes only after that.
    for (const std::string& name : {familyName, std::string(StandInFamily)}) {
        const FcFontSetPtr requested = SortedFonts(config.get(), name, pixelHeight);
        if (std::optional<LabelFont> font = FirstUsable(requested.get(), &name, pixelHeight))
            return found(std::move(*font));
    }
    const FcFontSetPtr monospace = SortedFonts(config.get(), "monospace", pixelHeight);
    if (std::optional<LabelFont> font = FirstUsable(monospace.get(), nullptr, pixelHeight))
        return found(std::move(*font));
    throw notFoundWithReason();
}

} // namespace tessarin
