// SPDX-License-Identifier: MIT
// fontconfig sorts the installed fonts once, sans-serif first; each character is then looked up
// in that order, and the answers are kept, as are the faces cairo loads.
#include "formats/PageFaces.h"

#include "Exceptions.h"
#include "formats/CairoFace.h"

#include <cairo-ft.h>
#include <cerrno>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <unordered_map>

namespace tessarin {

namespace {

// Text is cut into runs by walking its characters, picking a font index for each, and turning that
// index into a cairo face. Runs and Uncovered share the walk and the cached lookup in Impl, but
// only Runs loads faces. Both may write to the caches without a lock, so calls on one object must
// not overlap. IsUtf8 and CharacterName use no fonts.
constexpr int NoFace = -1;

// Calls `each(character, length)` for every character of the UTF-8 text, in order.
template <typename Each> void ForEachCharacter(std::string_view text, Each each) {
    const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        FcChar32 character = 0;
        const int length = FcUtf8ToUcs4(bytes, &character, left);
        // Malformed input gives no length to advance by, so the walk ends here and the rest of the
        // text is never passed to `each`.
        if (length <= 0)
            return;
        each(static_cast<char32_t>(character), length);
        bytes += length;
        left -= length;
    }
}

} // namespace

struct PageFaces::Impl {
    FcFontSet* Fonts = nullptr;
    std::vector<cairo_font_face_t*> Faces;    // by the font's place in Fonts, loaded when first used
    std::unordered_map<char32_t, int> FaceOf; // the font chosen for each character met

    ~Impl() {
        for (cairo_font_face_t* face : Faces)
            if (face != nullptr)
                cairo_font_face_destroy(face);
        if (Fonts != nullptr)
            FcFontSetDestroy(Fonts);
    }

    // Returns an index into Fonts, or NoFace. The scan stops at the first match, so the sort order
    // decides between fonts that share a character.
    int FontFor(char32_t character) {
        if (const auto found = FaceOf.find(character); found != FaceOf.end())
            return found->second;
        int chosen = NoFace;
        for (int i = 0; i < Fonts->nfont && chosen == NoFace; ++i) {
            FcCharSet* characters = nullptr;
            if (FcPatternGetCharSet(Fonts->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch &&
                FcCharSetHasChar(characters, character))
                chosen = i;
        }
        // NoFace is kept too, so a character no font has costs the full scan only once.
        FaceOf.emplace(character, chosen);
        return chosen;
    }

    cairo_font_face_t* Face(int font) {
        if (Faces[static_cast<std::size_t>(font)] == nullptr) {
            cairo_font_face_t* face = OpenCairoFace(Fonts->fonts[font]);
            if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
                cairo_font_face_destroy(face);
                throw Exception(Phrase{N_("no face can be loaded for the page's text"), {}});
            }
            Faces[static_cast<std::size_t>(font)] = face;
        }
        return Faces[static_cast<std::size_t>(font)];
    }
};

PageFaces::PageFaces(Weight weight) : FImpl(std::make_unique<Impl>()) {
    // The family set as it is: fontconfig's name syntax would read "sans-serif" as the family
    // "sans" at the size "serif", which only a set-up with an alias for "sans" (Debian's) mends.
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr ||
        !FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif")) ||
        (weight == Weight::Bold && !FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD))) {
        if (pattern != nullptr)
            FcPatternDestroy(pattern);
        throw EOutOfMemory();
    }
    // fontconfig's configuration is loaded on first use: without a descriptor left for its files
    // it offers no font, and the reason says so.
    errno = 0;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FImpl->Fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (FImpl->Fonts == nullptr || FImpl->Fonts->nfont == 0)
        throw Exception(Phrase{N_("no font is installed for the page's text"), {}},
                        errno == EMFILE || errno == ENFILE ? SystemReason(errno) : FailureReason());
    FImpl->Faces.assign(static_cast<std::size_t>(FImpl->Fonts->nfont), nullptr);
}

PageFaces::~PageFaces() = default;

std::vector<PageFaces::Run> PageFaces::Runs(std::string_view text) {
    std::vector<Run> runs;
    int current = NoFace;
    std::size_t at = 0;
    ForEachCharacter(text, [&](char32_t character, int length) {
        int font = FImpl->FontFor(character);
        if (font == NoFace)
            font = current == NoFace ? 0 : current;
        if (runs.empty() || font != current) {
            runs.push_back({{}, FImpl->Face(font)});
            current = font;
        }
        runs.back().Text.append(text.substr(at, static_cast<std::size_t>(length)));
        at += static_cast<std::size_t>(length);
    });
    return runs;
}

std::optional<char32_t> PageFaces::Uncovered(std::string_view text) {
    std::optional<char32_t> uncovered;
    ForEachCharacter(text, [&](char32_t character, int) {
        // The walk cannot be stopped early, so once a character is found the rest skip the lookup.
        if (!uncovered && FImpl->FontFor(character) == NoFace)
            uncovered = character;
    });
    return uncovered;
}

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t character = 0, lowest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, character = lead & 0x1Fu, lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, character = lead & 0x0Fu, lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, character = lead & 0x07u, lowest = 0x10000;
        } else {
            return false; // a continuation byte, an overlong two-byte lead (C0, C1) or F5 to FF
        }
        // i is below size() here, so the subtraction cannot wrap; a sequence cut off by the end of
        // the text is refused before its bytes are read.
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            character = character << 6 | (next & 0x3Fu);
        }
        // E0 80 AF decodes to 0x2F, below the three-byte minimum 0x800, so it is refused as
        // overlong. ED A0 80 gives the surrogate 0xD800.
        if (character < lowest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string CharacterName(char32_t character) {
    // Room for "U+", eight hex digits and the terminator, the longest a 32-bit value needs.
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
    return name;
}

} // namespace tessarin
