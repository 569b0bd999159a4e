// SPDX-License-Identifier: MIT
// FreeType, fontconfig and libpng loaded on first use: a one-maze run whose label face and glyphs
// are kept (picture/FaceCache.h) draws a JPEG without any of them, and loading them, with zlib,
// brotli and expat behind them, is much of such a short run. The stubs of LazyStubs.S stand for
// their functions; the first call of a library's function, or RequireLibrary, loads it.
//
// For the tests only: TESSARIN_TEST_LIBFREETYPE, TESSARIN_TEST_LIBFONTCONFIG and
// TESSARIN_TEST_LIBPNG name another file to load in the library's place (a missing one, to see
// the failure).
#include "system/LazyLoading.h"

#include "Exceptions.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <iterator>
#include <link.h>
#include <mutex>
#include <string>

namespace {

using tessarin::SharedLibrary;

struct Symbol {
    SharedLibrary Library;
    const char* Name;
};

constexpr Symbol Symbols[] = {
#define TESSARIN_LAZY(library, name) {SharedLibrary::library, #name},
#include "system/LazySymbols.inc"
#undef TESSARIN_LAZY
};

struct LibraryName {
    const char* File;     // as the package installs it, found by the loader's search
    const char* Override; // the tests' variable
};

constexpr std::array<LibraryName, 3> Names = {{{"libfreetype.so.6", "TESSARIN_TEST_LIBFREETYPE"},
                                               {"libfontconfig.so.1", "TESSARIN_TEST_LIBFONTCONFIG"},
                                               {"libpng16.so.16", "TESSARIN_TEST_LIBPNG"}}};

std::mutex Loading;
std::array<void*, Names.size()> Handles{};

std::size_t At(SharedLibrary library) {
    return static_cast<std::size_t>(library);
}

// The library's handle, loaded now if need be; raises when it cannot be loaded.
void* Load(SharedLibrary library) {
    // fontconfig uses FreeType: loaded after it, so a FreeType that is missing is named as such.
    if (library == SharedLibrary::Fontconfig)
        Load(SharedLibrary::FreeType);
    const std::lock_guard lock(Loading);
    void*& handle = Handles[At(library)];
    if (handle != nullptr)
        return handle;
    const LibraryName& name = Names[At(library)];
    const char* file = ::secure_getenv(name.Override);
    if (file == nullptr || file[0] == '\0')
        file = name.File;
    ::dlerror();
    handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        throw tessarin::LibraryLoadError(file, reason != nullptr ? reason : "");
    }
    return handle;
}

} // namespace

// The stubs' slots: each the function once it is known, null until then.
extern "C" [[gnu::visibility("hidden")]] std::atomic<void*> tessarin_lazy_slots[std::size(Symbols)];
std::atomic<void*> tessarin_lazy_slots[std::size(Symbols)] = {};

// Called by a stub whose slot is empty: the function of Symbols[index], loaded now.
extern "C" [[gnu::visibility("hidden")]] void* tessarin_lazy_resolve(unsigned index) {
    const Symbol& symbol = Symbols[index];
    void* const handle = Load(symbol.Library);
    ::dlerror();
    void* const function = ::dlsym(handle, symbol.Name);
    if (function == nullptr) {
        const char* reason = ::dlerror();
        throw tessarin::LibraryLoadError(Names[At(symbol.Library)].File,
                                         reason != nullptr ? reason : symbol.Name);
    }
    tessarin_lazy_slots[index].store(function, std::memory_order_release);
    return function;
}

static_assert(sizeof(std::atomic<void*>) == sizeof(void*) && std::atomic<void*>::is_always_lock_free);

namespace tessarin::lazy {

void Require(SharedLibrary library) {
    Load(library);
}

std::string File(SharedLibrary library) {
    void* const handle = Load(library);
    const link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return {};
    return map->l_name;
}

} // namespace tessarin::lazy
