// SPDX-License-Identifier: MIT
// What the safe writer's POSIX and Win32 halves share: the temporaries' names, paths.
#pragma once

#include <string>
#include <string_view>

namespace tessarin {

// A new name for a temporary of the file to be called `name`: ".<name>.<8 hex digits>.tessarin-tmp",
// the name cut to fit a file system's 255 bytes at a whole UTF-8 character. Random, so names made
// at once by several threads or processes differ; creating the file exclusively settles a clash.
std::string TemporaryNameFor(std::string_view name);

// Whether `name` is one that TemporaryNameFor makes.
bool IsTemporaryName(std::string_view name);

// Whether `text` holds a NUL byte: the file system would see only the text before it.
bool HasNul(std::string_view text);

// The path of `name` in the directory of `text` as the user sees it: OutputPath, but a text that
// ends in separators ("out/", "/") keeps the first of them and gets no other.
std::string PathInDirectory(const std::string& text, std::string_view name);

} // namespace tessarin
