// SPDX-License-Identifier: MIT
// The shared libraries a program may load only when it first needs them (on Linux, tessarin-batch:
// system/LazyLoading.cpp), and the files the libraries' code comes from. In every other program
// they are loaded at start, and RequireLibrary has nothing to do.
#pragma once

#include <string>

namespace tessarin {

enum class SharedLibrary { FreeType, Fontconfig, Png };

// Makes sure `library` is loaded: where it is loaded on first use and is not yet, loads it now
// (fontconfig with FreeType, which it uses). Raises Exception naming the library, with the
// loader's reason, when it cannot be loaded.
void RequireLibrary(SharedLibrary library);

// The file `library`'s code runs from (UTF-8), loaded or not: on Linux the shared library's file
// (loading it if need be, so it may raise as RequireLibrary does); on Windows, where everything is
// linked in, the program's own file. Empty when the system does not say.
std::string LibraryFile(SharedLibrary library);

} // namespace tessarin
