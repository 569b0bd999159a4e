// SPDX-License-Identifier: MIT
// Prints what Windows' shell reads from a shortcut (.lnk), one line each: the program it starts,
// its working folder as stored, and that folder with the environment's variables expanded (as
// the shell starts it). For the installer's tests under wine.
// Usage: tessarin_shortcut_info SHORTCUT.lnk
#include <cstdio>
#include <shlobj.h>
#include <shobjidl.h>
#include <string>
#include <windows.h>

namespace {

std::string Utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    return text;
}

int Fail(const char* what, HRESULT result) {
    std::fprintf(stderr, "tessarin_shortcut_info: %s failed (0x%08lx)\n", what,
                 static_cast<unsigned long>(result));
    return 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessarin_shortcut_info SHORTCUT.lnk\n");
        return 2;
    }
    if (const HRESULT result = CoInitialize(nullptr); FAILED(result))
        return Fail("CoInitialize", result);
    IShellLinkW* link = nullptr;
    if (const HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                                IID_IShellLinkW, reinterpret_cast<void**>(&link));
        FAILED(result))
        return Fail("CoCreateInstance", result);
    IPersistFile* file = nullptr;
    if (const HRESULT result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        FAILED(result))
        return Fail("QueryInterface", result);
    if (const HRESULT result = file->Load(argv[1], STGM_READ); FAILED(result))
        return Fail("Load", result);
    wchar_t target[MAX_PATH * 4] = {}, folder[MAX_PATH * 4] = {}, expanded[MAX_PATH * 4] = {};
    if (const HRESULT result = link->GetPath(target, MAX_PATH * 4, nullptr, SLGP_RAWPATH); FAILED(result))
        return Fail("GetPath", result);
    if (const HRESULT result = link->GetWorkingDirectory(folder, MAX_PATH * 4); FAILED(result))
        return Fail("GetWorkingDirectory", result);
    ExpandEnvironmentStringsW(folder, expanded, MAX_PATH * 4);
    std::printf("%s\n%s\n%s\n", Utf8(target).c_str(), Utf8(folder).c_str(), Utf8(expanded).c_str());
    file->Release();
    link->Release();
    CoUninitialize();
    return 0;
}
