// SPDX-License-Identifier: MIT
// The loader behind RequireLibrary and LibraryFile (system/Libraries.h) in a program that loads
// FreeType, fontconfig and libpng on first use: system/LazyLoading.cpp and LazyStubs.S, linked
// into that program only. In the others these are missing (weak), and the libraries are the ones
// the program was linked with.
#pragma once

#include "system/Libraries.h"

#include <string>

namespace tessarin::lazy {

[[gnu::weak]] void Require(SharedLibrary library);
[[gnu::weak]] std::string File(SharedLibrary library);

} // namespace tessarin::lazy
