// SPDX-License-Identifier: MIT
// The names of the safe writer's temporaries, shared by its POSIX and Win32 halves.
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

} // namespace tessarin
