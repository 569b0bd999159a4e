// SPDX-License-Identifier: MIT
// POSIX: the libraries are those linked in, unless the program carries the lazy loader
// (system/LazyLoading.h), which then answers.
#include "system/LazyLoading.h"
#include "system/Libraries.h"

#include <dlfcn.h>

namespace tessarin {

void RequireLibrary(SharedLibrary library) {
    if (lazy::Require != nullptr)
        lazy::Require(library);
}

std::string LibraryFile(SharedLibrary library) {
    if (lazy::File != nullptr)
        return lazy::File(library);
    // A function of the library as the program's own code calls it.
    const char* symbol = library == SharedLibrary::FreeType     ? "FT_Init_FreeType"
                         : library == SharedLibrary::Fontconfig ? "FcInitLoadConfigAndFonts"
                                                                : "png_create_write_struct";
    void* address = ::dlsym(RTLD_DEFAULT, symbol);
    Dl_info information{};
    if (address == nullptr || ::dladdr(address, &information) == 0 || information.dli_fname == nullptr)
        return {};
    return information.dli_fname;
}

} // namespace tessarin
