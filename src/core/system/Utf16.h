// SPDX-License-Identifier: MIT
// Windows only: between the UTF-8 used everywhere in this program and the wide (UTF-16) text of
// the Win32 calls (Utf16Win32.cpp).
#pragma once

#include "Exceptions.h"

#include <string>
#include <string_view>

namespace tessarin {

// The wide text of `text`; false (and `wide` untouched) when `text` is not valid UTF-8.
bool WideFromUtf8(std::string_view text, std::wstring& wide);

// The UTF-8 text of `wide` (unpaired surrogates become U+FFFD).
std::string Utf8FromWide(std::wstring_view wide);

// The running program's own file, as a full wide path; empty when the system does not say.
std::wstring ProgramFileWide();

// The system's message for a Win32 error code, in UTF-8, without the final full stop and line end,
// with the code (std::system_category).
FailureReason Win32Reason(unsigned long error);

} // namespace tessarin
