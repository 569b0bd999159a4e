// SPDX-License-Identifier: MIT
// What the POSIX and Win32 halves of the safe writer share: paths, temporaries' names, the
// window's save.
#include "files/OutputFile.h"

#include "files/OutputFileShared.h"

#include <cstdio>
#include <random>

namespace tessarin {

namespace {

// The ending that marks this program's temporaries.
constexpr std::string_view TemporaryEnding = ".tessarin-tmp";
// Room kept for the dot, the digits and the ending within a file system's 255 bytes of name.
constexpr std::size_t LongestNameInTemporary = 200;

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

} // namespace

std::string TemporaryNameFor(std::string_view name) {
    // One generator a thread, seeded from the system.
    thread_local std::mt19937 random{std::random_device{}()};
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
    std::string temporary = ".";
    temporary += NameForTemporary(name);
    temporary += '.';
    temporary += digits;
    temporary += TemporaryEnding;
    return temporary;
}

bool IsTemporaryName(std::string_view name) {
    return name.size() > TemporaryEnding.size() + 10 && name.front() == '.' &&
           name.substr(name.size() - TemporaryEnding.size()) == TemporaryEnding;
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
      FDescriptor(other.FDescriptor), FFailed(other.FFailed), FPlaced(other.FPlaced), FDevice(other.FDevice),
      FInode(other.FInode) {
    other.FDescriptor = -1;
    other.FPlaced = true; // nothing left for it to remove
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
    FDevice = other.FDevice;
    FInode = other.FInode;
    other.FDescriptor = -1;
    other.FPlaced = true;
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
    PendingFile file(directory, name, path);
    file.Write(bytes);
    file.Replace();
}

} // namespace tessarin
