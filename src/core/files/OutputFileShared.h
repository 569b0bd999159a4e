// SPDX-License-Identifier: MIT
// What the safe writer's POSIX and Win32 halves share: the temporaries' names, paths.
#pragma once

#include "files/OutputFile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessarin {

// A new name for a temporary of the file to be called `name`:
// ".<name>.<8 hex digits>.<process id>.tessarin-tmp", the name cut to fit a file system's 255 bytes
// at a whole UTF-8 character. Random, so names made at once by several threads or processes
// differ; creating the file exclusively settles a clash.
std::string TemporaryNameFor(std::string_view name);

// The process id in `name` when it is a temporary's name exactly as TemporaryNameFor makes them
// (a name of its own, 8 lowercase hex digits, a process id); 0 otherwise.
long TemporaryOwner(std::string_view name);

// Each half's: this process's id, and whether the process `id` has ended (one that exists, this
// user's or another's, has not).
long CurrentProcessId();
bool ProcessHasEnded(long id);

// Each half's fallback for the window's save where no temporary can be made beside the name:
// writes `bytes` into the file at `name` in place when that is allowed (see WriteOutputFile), and
// returns true; false, with nothing touched, when it is not.
bool WriteInPlace(const OutputDirectory& directory, const std::string& name, const std::string& path,
                  std::span<const std::uint8_t> bytes);

// Whether `text` holds a NUL byte: the file system would see only the text before it.
bool HasNul(std::string_view text);

// The path of `name` in the directory of `text` as the user sees it: OutputPath, but a text that
// ends in separators ("out/", "/") keeps the first of them and gets no other.
std::string PathInDirectory(const std::string& text, std::string_view name);

} // namespace tessarin
