// SPDX-License-Identifier: MIT
// FreeType loads the face into a library of its own (a face may then be used by one thread at a
// time, which cairo's lock on it ensures), and the pattern hands it to cairo as FC_FT_FACE. The
// face stays with cairo's face as its user data and goes when cairo lets the face go.
#include "formats/CairoFace.h"

#include "Exceptions.h"

#include <cairo-ft.h>
#include <cerrno>
#include <fontconfig/fcfreetype.h>
#include <ft2build.h>
#include <memory>
#include <string>
#include FT_FREETYPE_H

namespace tessarin {

namespace {

struct LoadedFace {
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;

    LoadedFace() = default;
    LoadedFace(const LoadedFace&) = delete;
    LoadedFace& operator=(const LoadedFace&) = delete;
    ~LoadedFace() {
        if (Face != nullptr)
            FT_Done_Face(Face);
        if (Library != nullptr)
            FT_Done_FreeType(Library);
    }
};

const cairo_user_data_key_t LoadedFaceKey{};

extern "C" void DestroyLoadedFace(void* loaded) {
    delete static_cast<LoadedFace*>(loaded);
}

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};

} // namespace

cairo_font_face_t* OpenCairoFace(FcPattern* pattern) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch)
        return cairo_ft_font_face_create_for_pattern(pattern); // no file: cairo resolves it
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    const std::string name = reinterpret_cast<const char*>(file);

    auto loaded = std::make_unique<LoadedFace>();
    if (FT_Init_FreeType(&loaded->Library) != 0)
        throw EOutOfMemory();
    // FreeType opens the file with the system's open(): what errno says then is the reason.
    errno = 0;
    if (FT_New_Face(loaded->Library, name.c_str(), index, &loaded->Face) != 0) {
        const int error = errno;
        loaded->Face = nullptr;
        throw FontFileError(name, error != 0 ? SystemReason(error) : FailureReason());
    }
    const std::unique_ptr<FcPattern, PatternDeleter> withFace(FcPatternDuplicate(pattern));
    if (withFace == nullptr || !FcPatternAddFTFace(withFace.get(), FC_FT_FACE, loaded->Face))
        throw EOutOfMemory();
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(withFace.get());
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        throw FontFileError(name);
    }
    if (cairo_font_face_set_user_data(face, &LoadedFaceKey, loaded.get(), DestroyLoadedFace) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        throw EOutOfMemory();
    }
    loaded.release();
    return face;
}

} // namespace tessarin
