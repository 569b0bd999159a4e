// SPDX-License-Identifier: MIT
// Windows: the cache in %LOCALAPPDATA%\tessarin\label-faces; a file's state is its volume serial
// number, file index, size, and last write and change times. fontconfig reads its configuration
// from the fonts folder beside the program, so the program's place is part of the key: another
// copy of the program elsewhere has a set-up of its own. The paths fontconfig gives are in the
// ANSI code page (it uses the narrow Win32 calls); they are read the same way here.
#include "picture/FaceCacheSystem.h"
#include "system/Utf16.h"

#include <cstdlib>
#include <sstream>
#include <windows.h>

namespace tessarin::face_cache::system {

namespace {

// Where fontconfig takes a home from on Windows, and its own cache's place.
const char* const Environment[] = {"USERPROFILE", "LOCALAPPDATA"};

// The ANSI path's wide form, as the narrow calls fontconfig uses would read it.
bool WideFromAnsi(const std::string& text, std::wstring& wide) {
    if (text.empty())
        return false;
    const int size = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return false;
    wide.assign(static_cast<std::size_t>(size), L'\0');
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                               wide.data(), size) == size;
}

std::uint64_t Ticks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

std::string Directory() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    // Only a full path ("C:\...", "\\server\..."): a relative one would follow the current directory.
    if (local == nullptr ||
        !((local[0] != L'\0' && local[1] == L':' && (local[2] == L'\\' || local[2] == L'/')) ||
          (local[0] == L'\\' && local[1] == L'\\')))
        return {};
    std::string directory = Utf8FromWide(local);
    if (directory.back() != '\\' && directory.back() != '/')
        directory += '\\';
    return directory + "tessarin\\label-faces";
}

bool MakeDirectories(const std::string& directory) {
    std::wstring wide;
    if (!WideFromUtf8(directory, wide))
        return false;
    // Each directory from the top down; those that exist fail to be made, which is all right.
    for (std::wstring::size_type separator = wide.find_first_of(L"\\/", 3);;
         separator = wide.find_first_of(L"\\/", separator + 1)) {
        CreateDirectoryW(wide.substr(0, separator).c_str(), nullptr);
        if (separator == std::wstring::npos)
            break;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::string> ReadWhole(const std::string& path) {
    std::wstring wide;
    if (!WideFromUtf8(path, wide))
        return std::nullopt;
    // Shared for deleting too, so a run replacing the entry meanwhile is not refused.
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    DWORD count = 0;
    bool read = true;
    while ((read = ReadFile(file, buffer, sizeof buffer, &count, nullptr) != 0) && count > 0)
        text.append(buffer, count);
    CloseHandle(file);
    if (!read)
        return std::nullopt;
    return text;
}

std::span<const char* const> MoreSteeringVariables() {
    return Environment;
}

std::string SystemKey() {
    return "program " + Utf8FromWide(ProgramFileWide()) + '\n';
}

std::string StateOf(const std::string& path) {
    std::wstring wide;
    if (!WideFromAnsi(path, wide))
        return "missing";
    // Attributes only, and the target of a link, as fontconfig would open it.
    const HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "missing";
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO basic{};
    const bool known = GetFileInformationByHandle(file, &information) &&
                       GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    CloseHandle(file);
    if (!known)
        return "unknown";
    std::ostringstream state;
    state << information.dwVolumeSerialNumber << ' '
          << ((static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow)
          << ' ' << ((static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow)
          << ' ' << Ticks(information.ftLastWriteTime) << ' ' << basic.ChangeTime.QuadPart;
    return state.str();
}

namespace {

// A path in the ANSI code page, as fontconfig names it; empty when it has no such form.
std::string AnsiFromWide(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), size, nullptr,
                        nullptr);
    return ansi;
}

} // namespace

// fontconfig's configuration file in the fonts folder beside the program, present or not.
std::vector<std::string> ConfigurationPlaces() {
    std::wstring program = ProgramFileWide();
    const std::wstring::size_type separator = program.find_last_of(L'\\');
    if (separator == std::wstring::npos)
        return {};
    program.resize(separator);
    std::string fonts = AnsiFromWide(program + L"\\fonts\\fonts.conf");
    if (fonts.empty())
        return {};
    return {std::move(fonts)};
}

// FreeType and fontconfig are linked into the program.
std::vector<std::string> LibraryFiles() {
    std::string program = AnsiFromWide(ProgramFileWide());
    if (program.empty())
        return {};
    return {std::move(program)};
}

} // namespace tessarin::face_cache::system
