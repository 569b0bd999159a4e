// SPDX-License-Identifier: MIT
// A path in UTF-8, as every text of this program is, for std::filesystem: Windows would read a
// plain string in its ANSI code page.
#pragma once

#include <filesystem>
#include <string>

namespace tessarin {

inline std::filesystem::path Utf8Path(const std::string& text) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

} // namespace tessarin
