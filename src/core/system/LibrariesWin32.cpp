// SPDX-License-Identifier: MIT
// Windows: FreeType, fontconfig and libpng are linked into the program, so they are always there
// and their code is the program's own file.
#include "system/Libraries.h"
#include "system/Utf16.h"

namespace tessarin {

void RequireLibrary(SharedLibrary) {}

std::string LibraryFile(SharedLibrary) {
    return Utf8FromWide(ProgramFileWide());
}

} // namespace tessarin
