// SPDX-License-Identifier: MIT
// A cairo face whose font file the program opens itself. cairo, left to itself, opens the file
// only when the face is first drawn with, in the middle of a page, and answers any failure there
// (no descriptor left, a file gone) with "out of memory". Opened here, the file is read once,
// when the face is made, and a failure is reported then with the system's reason.
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace tessarin {

// The face of the font file that `pattern` names (FC_FILE, FC_INDEX), with the settings the
// pattern carries for it as cairo takes them from a pattern; `pattern` itself is not changed.
// The caller owns the result (cairo_font_face_destroy). Raises FontFileError with the system's
// reason ("Too many open files") when the file cannot be read, EOutOfMemory when memory runs out.
cairo_font_face_t* OpenCairoFace(FcPattern* pattern);

} // namespace tessarin
