// SPDX-License-Identifier: MIT
// What the POSIX and Win32 halves of the safe writer share: paths, temporaries' names, the
// window's save.
#include "files/OutputFile.h"

#include "Exceptions.h"
#include "files/OutputFileShared.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>

namespace tessarin {

namespace {

// The ending that marks this program's temporaries.
constexpr std::string_view TemporaryEnding = ".tessarin-tmp";
// Room kept for the dots, the digits, the process id and the ending within a file system's 255
// bytes of name.
constexpr std::size_t LongestNameInTemporary = 200;
constexpr std::size_t RandomDigits = 8;
constexpr std::size_t LongestProcessId = 10;

// The start of `name` that fits into a temporary's name, cut at a whole UTF-8 character.
std::string_view NameForTemporary(std::string_view name) {
    if (name.size() <= LongestNameInTemporary)
        return name;
    std::size_t size = LongestNameInTemporary;
    while (size > 0 && (static_cast<unsigned char>(name[size]) & 0xC0) == 0x80)
        --size;
    return name.substr(0, size);
}

bool IsSeparator(char c) {
    return c == '/' || (DirectorySeparator == '\\' && c == '\\');
}

bool AllOf(std::string_view text, bool (*test)(char)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), test);
}

} // namespace

std::string TemporaryNameFor(std::string_view name) {
    // One generator a thread, seeded from the system.
    thread_local std::mt19937 random{std::random_device{}()};
    char digits[32];
    std::snprintf(digits, sizeof digits, "%08x.%ld", static_cast<unsigned>(random()), CurrentProcessId());
    std::string temporary = ".";
    temporary += NameForTemporary(name);
    temporary += '.';
    temporary += digits;
    temporary += TemporaryEnding;
    return temporary;
}

long TemporaryOwner(std::string_view name) {
    if (name.size() < 1 + 1 + 1 + RandomDigits + 2 + TemporaryEnding.size() || name.front() != '.' ||
        !name.ends_with(TemporaryEnding))
        return 0;
    name.remove_suffix(TemporaryEnding.size());
    const std::string_view::size_type idDot = name.rfind('.');
    const std::string_view id = name.substr(idDot + 1);
    if (idDot == std::string_view::npos || id.size() > LongestProcessId || id.front() == '0' ||
        !AllOf(id, [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    name = name.substr(0, idDot);
    if (name.size() < 1 + 1 + 1 + RandomDigits || name[name.size() - RandomDigits - 1] != '.' ||
        !AllOf(name.substr(name.size() - RandomDigits),
               [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return 0;
    unsigned long long owner = 0;
    for (const char c : id)
        owner = owner * 10 + static_cast<unsigned>(c - '0');
    // Ten digits may be more than a long holds (Windows' is 32 bits): no process of ours then.
    return owner <= static_cast<unsigned long long>(std::numeric_limits<long>::max())
               ? static_cast<long>(owner)
               : 0;
}

bool HasNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

std::string OutputPath(const std::string& directoryText, std::string_view fileName) {
    if (directoryText.empty())
        return std::string(fileName);
    std::string path = directoryText;
    path += DirectorySeparator;
    path += fileName;
    return path;
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : FDirectory(other.FDirectory), FName(std::move(other.FName)),
      FDisplayPath(std::move(other.FDisplayPath)), FTemporaryName(std::move(other.FTemporaryName)),
      FDescriptor(other.FDescriptor), FFailed(other.FFailed), FPlaced(other.FPlaced),
      FUnnamed(other.FUnnamed), FClosed(other.FClosed), FDevice(other.FDevice), FInode(other.FInode) {
    other.FDescriptor = -1;
    other.FPlaced = true; // nothing left for it to remove
    other.FUnnamed = false;
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this == &other)
        return *this;
    Release();
    FDirectory = other.FDirectory;
    FName = std::move(other.FName);
    FDisplayPath = std::move(other.FDisplayPath);
    FTemporaryName = std::move(other.FTemporaryName);
    FDescriptor = other.FDescriptor;
    FFailed = other.FFailed;
    FPlaced = other.FPlaced;
    FUnnamed = other.FUnnamed;
    FClosed = other.FClosed;
    FDevice = other.FDevice;
    FInode = other.FInode;
    other.FDescriptor = -1;
    other.FPlaced = true;
    other.FUnnamed = false;
    return *this;
}

PendingFile::~PendingFile() {
    Release();
}

void PendingFile::Replace(Links links) {
    ReplaceName(links, false);
}

void PendingFile::ReplaceKeepOpen(Links links) {
    ReplaceName(links, true);
}

void PendingFile::Close() {
    // An unnamed file ends with its descriptor: it stays open for its claim.
    if (FUnnamed) {
        FClosed = true;
        return;
    }
    CloseChecked();
}

std::string::size_type LastSeparator(const std::string& path) {
    return DirectorySeparator == '\\' ? path.find_last_of("/\\") : path.rfind('/');
}

std::string DirectoryTextOf(const std::string& path) {
    const std::string::size_type slash = LastSeparator(path);
    if (slash == std::string::npos)
        return {};
    // The root's separator stays: "/", and on Windows "\\" and "C:\\" ("C:" alone is the drive's
    // current directory).
    if (slash == 0 || (DirectorySeparator == '\\' && slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string PathInDirectory(const std::string& text, std::string_view name) {
    std::size_t end = text.size();
    while (end > 0 && IsSeparator(text[end - 1]))
        --end;
    if (end == text.size())
        return OutputPath(text, name);
    std::string path = text.substr(0, end + 1);
    path += name;
    return path;
}

void PendingFile::Write(std::string_view text) {
    Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::string name;
    const OutputDirectory directory = OutputDirectory::OpenParentOf(path, name);
    std::optional<PendingFile> file;
    try {
        file.emplace(directory, name, path);
    } catch (const EFCreateError&) {
        if (WriteInPlace(directory, name, path, bytes))
            return;
        throw;
    }
    file->Write(bytes);
    file->Replace();
}

} // namespace tessarin
