// SPDX-License-Identifier: MIT
// The faces a printed page's texts are set in, character by character: the sans-serif face
// fontconfig prefers for every character it has, and for each other character the first face
// fontconfig offers that has it. So a Japanese word in a title takes a Japanese face while the
// Latin text around it keeps the Latin one.
#pragma once

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class PageFaces {
public:
    enum class Weight { Regular, Bold };

    // Raises Exception when fontconfig offers no face at all. Bold: the faces fontconfig prefers
    // for bold text (a bold face of the family where there is one).
    explicit PageFaces(Weight weight = Weight::Regular);
    ~PageFaces();
    PageFaces(const PageFaces&) = delete;
    PageFaces& operator=(const PageFaces&) = delete;

    // A stretch of text set in one face. Face belongs to this object.
    struct Run {
        std::string Text;
        cairo_font_face_t* Face = nullptr;
    };

    // `text` (UTF-8) cut into runs of one face each. Characters no face has stay in the run they
    // fall in. Raises Exception when cairo cannot load a face.
    std::vector<Run> Runs(std::string_view text);

    // The first character of `text` (UTF-8) that no installed face has; nullopt when every one
    // is covered. Invalid UTF-8 ends the scan.
    std::optional<char32_t> Uncovered(std::string_view text);

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

// Whether `text` is well-formed UTF-8: each character in its shortest form, none a surrogate
// (U+D800 to U+DFFF), none above U+10FFFF.
bool IsUtf8(std::string_view text);

// "U+E000": a character as messages name it.
std::string CharacterName(char32_t character);

} // namespace tessarin
