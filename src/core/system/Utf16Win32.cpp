// SPDX-License-Identifier: MIT
#include "system/Utf16.h"

#include <windows.h>

namespace tessarin {

// Converts text between UTF-8 and UTF-16 and asks Windows for the program's path and its error
// messages. Both conversions call the system twice: once without an output buffer to learn the
// length, then again to fill a string of that size. Empty input returns early, because those calls
// fail on a length of zero. Win32Reason sends the system's wide message through Utf8FromWide.
bool WideFromUtf8(std::string_view text, std::wstring& wide) {
    if (text.empty()) {
        wide.clear();
        return true;
    }
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return false;
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        result.data(), size);
    wide = std::move(result);
    return true;
}

std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr,
                        nullptr);
    return text;
}

std::wstring ProgramFileWide() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (size == 0)
            return {};
        // A path that did not fit returns the full buffer size, so a smaller value marks a
        // complete one; otherwise the buffer doubles, from 260 to 520 and on.
        if (size < path.size()) {
            path.resize(size);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

FailureReason Win32Reason(unsigned long error) {
    wchar_t* buffer = nullptr;
    const DWORD size = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string reason = size > 0 ? Utf8FromWide(std::wstring_view(buffer, size)) : "";
    // FormatMessageW allocated this buffer, so it is released once the text is copied; after a
    // failed call it is still null, which LocalFree ignores.
    LocalFree(buffer);
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    if (reason.empty())
        reason = "Windows error " + std::to_string(error);
    return {reason, std::error_code(static_cast<int>(error), std::system_category())};
}

} // namespace tessarin
