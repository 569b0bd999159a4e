// SPDX-License-Identifier: MIT
// Win32: the directory is held open without FILE_SHARE_DELETE, so it cannot be moved or removed
// while files go into it, and every name is resolved against the path the system reports for
// that handle (GetFinalPathNameByHandleW), not against the text typed, so a junction on the way
// that is changed meanwhile cannot send files elsewhere. A temporary is made hidden with
// CREATE_NEW; the window's rule replaces with MoveFileExW(MOVEFILE_REPLACE_EXISTING), the
// command's rule renames without it, which fails when the name is taken. Names are UTF-8 here and
// go to the wide calls.
#include "Exceptions.h"
#include "files/OutputFile.h"
#include "files/OutputFileShared.h"
#include "system/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <windows.h>

namespace tessarin {

struct OutputDirectory::Impl {
    HANDLE Directory = INVALID_HANDLE_VALUE;
    std::string Text;
    // The held directory's own path, "\\?\C:\..." (no length limit, no device names), with a
    // final backslash.
    std::wstring Base;
    ~Impl() {
        if (Directory != INVALID_HANDLE_VALUE)
            CloseHandle(Directory);
    }
};

namespace {

HANDLE AsHandle(std::intptr_t descriptor) {
    return reinterpret_cast<HANDLE>(descriptor);
}

// Names Windows keeps for devices in every directory (CON, NUL, COM1, ...), with any extension:
// not files to put a picture in.
bool IsDeviceName(std::string_view name) {
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
        stem == "CONOUT$")
        return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

// A name for a file in a directory: not empty, no separator, no NUL byte, valid UTF-8.
bool ValidName(const std::string& name, std::wstring& wide) {
    return !name.empty() && !HasNul(name) && name.find_first_of("/\\") == std::string::npos &&
           WideFromUtf8(name, wide);
}

// Opens a directory to hold it: others may read and write in it, but not move or remove it.
HANDLE OpenDirectoryHandle(const std::string& text, DWORD& error) {
    std::wstring wide;
    if (!WideFromUtf8(text.empty() ? "." : text, wide)) {
        error = ERROR_INVALID_NAME;
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE directory = CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return directory;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(directory, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(directory);
        error = ERROR_DIRECTORY;
        return INVALID_HANDLE_VALUE;
    }
    return directory;
}

bool FinalPath(HANDLE directory, std::wstring& base) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetFinalPathNameByHandleW(directory, path.data(), static_cast<DWORD>(path.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (size == 0)
            return false;
        if (size < path.size()) {
            path.resize(size);
            break;
        }
        path.resize(size + 1);
    }
    if (!path.starts_with(L"\\\\?\\"))
        path.insert(0, L"\\\\?\\");
    if (!path.ends_with(L'\\'))
        path += L'\\';
    base = std::move(path);
    return true;
}

std::unique_ptr<OutputDirectory::Impl> HoldDirectory(const std::string& text, DWORD& error) {
    auto impl = std::make_unique<OutputDirectory::Impl>();
    impl->Text = text;
    if (HasNul(text)) {
        error = ERROR_INVALID_NAME;
        return nullptr;
    }
    impl->Directory = OpenDirectoryHandle(text, error);
    if (impl->Directory == INVALID_HANDLE_VALUE)
        return nullptr;
    if (!FinalPath(impl->Directory, impl->Base)) {
        error = GetLastError();
        return nullptr;
    }
    return impl;
}

struct Identity {
    std::uint64_t Volume = 0, Index = 0;
    bool operator==(const Identity&) const = default;
};

bool IdentityOf(HANDLE handle, Identity& identity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information))
        return false;
    identity.Volume = information.dwVolumeSerialNumber;
    identity.Index =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return true;
}

// Opens what stands at `path` itself (a link, not its target) with `access`; INVALID_HANDLE_VALUE
// and the error when it cannot.
HANDLE OpenName(const std::wstring& path, DWORD access, DWORD& error) {
    const HANDLE handle =
        CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        error = GetLastError();
    return handle;
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Opens `path` for deleting if it is still the file `identity`; INVALID_HANDLE_VALUE when
// something else or nothing stands there. Raises EInOutError(removal of `shown`) when it cannot
// be told.
HANDLE OpenIfStillTheFile(const std::wstring& path, const Identity& identity, const std::string& shown) {
    DWORD error = 0;
    const HANDLE handle = OpenName(path, DELETE | FILE_READ_ATTRIBUTES, error);
    if (handle == INVALID_HANDLE_VALUE) {
        if (IsMissing(error))
            return handle;
        throw RemoveFileError(shown, Win32Reason(error));
    }
    Identity found;
    if (!IdentityOf(handle, found) || !(found == identity)) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

// Moves `from` to `to` (full paths). Returns 0 or the Win32 error; ERROR_ALREADY_EXISTS when
// `replace` is false and the name is taken.
DWORD Move(const std::wstring& from, const std::wstring& to, bool replace) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(from.c_str(), to.c_str(), flags))
        return 0;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS)
        return ERROR_ALREADY_EXISTS;
    // A directory at the name refuses a rename onto it with "access denied": taken all the same.
    if (!replace && error == ERROR_ACCESS_DENIED && GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES)
        return ERROR_ALREADY_EXISTS;
    return error;
}

} // namespace

long CurrentProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

bool ProcessHasEnded(long id) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (process == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process; denied: it runs
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

OutputDirectory::OutputDirectory(std::unique_ptr<Impl> impl) : FImpl(std::move(impl)) {}
OutputDirectory::OutputDirectory(OutputDirectory&&) noexcept = default;
OutputDirectory& OutputDirectory::operator=(OutputDirectory&&) noexcept = default;
OutputDirectory::~OutputDirectory() = default;

OutputDirectory OutputDirectory::Open(const std::string& directoryText) {
    DWORD error = 0;
    std::unique_ptr<Impl> impl = HoldDirectory(directoryText, error);
    if (!impl)
        throw OpenDirectoryError(directoryText.empty() ? std::string(".") : directoryText,
                                 Win32Reason(error));
    return OutputDirectory(std::move(impl));
}

OutputDirectory OutputDirectory::OpenParentOf(const std::string& path, std::string& name) {
    const std::string text = DirectoryTextOf(path);
    const std::string::size_type separator = LastSeparator(path);
    name = separator == std::string::npos ? path : path.substr(separator + 1);
    if (HasNul(path) || name.empty())
        throw EFCreateError(path, SystemReason(EINVAL));
    DWORD error = 0;
    std::unique_ptr<Impl> impl = HoldDirectory(text, error);
    if (!impl)
        throw EFCreateError(path, Win32Reason(error));
    return OutputDirectory(std::move(impl));
}

bool OutputDirectory::SameAs(const OutputDirectory& other) const {
    Identity mine, theirs;
    return IdentityOf(FImpl->Directory, mine) && IdentityOf(other.FImpl->Directory, theirs) && mine == theirs;
}

std::string OutputDirectory::PathOf(std::string_view name) const {
    return PathInDirectory(FImpl->Text, name);
}

void OutputDirectory::RemovePlaced(const std::string& name, const PendingFile& file) const {
    std::wstring wide;
    if (!ValidName(name, wide))
        return;
    // Checked and removed through one handle: no other file can take the name in between.
    const HANDLE handle =
        OpenIfStillTheFile(FImpl->Base + wide, Identity{file.Device(), file.Inode()}, PathOf(name));
    if (handle == INVALID_HANDLE_VALUE)
        return;
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    const bool removed =
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!removed)
        throw RemoveFileError(PathOf(name), Win32Reason(error));
}

void OutputDirectory::RemoveStaleTemporaries(std::int64_t minimumAgeSeconds) const {
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW((FImpl->Base + L".*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME nowTime{};
    GetSystemTimeAsFileTime(&nowTime);
    const auto ticks = [](const FILETIME& time) {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                         time.dwLowDateTime);
    };
    // Windows files carry no owner as simple as a user id; the directory's permissions decide
    // whose files may go.
    do {
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
            continue;
        const long owner = TemporaryOwner(Utf8FromWide(entry.cFileName));
        if (owner <= 0 || !ProcessHasEnded(owner))
            continue;
        if ((ticks(nowTime) - ticks(entry.ftLastWriteTime)) / 10000000 < minimumAgeSeconds)
            continue;
        DeleteFileW((FImpl->Base + entry.cFileName).c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

// Windows has no unnamed files: every file is a named temporary.
void AllowUnnamedFiles(bool) {}
void KeepDescriptorsForWriting(long) {}

PendingFile::PendingFile(const OutputDirectory& directory, std::string name, std::string displayPath,
                         Placement)
    : FDirectory(&directory), FName(std::move(name)), FDisplayPath(std::move(displayPath)) {
    std::wstring wide;
    if (!ValidName(FName, wide))
        throw EFCreateError(FDisplayPath, SystemReason(EINVAL));
    if (IsDeviceName(FName))
        throw EFCreateError(FDisplayPath, N_("a device name"));
    DWORD error = 0;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100; ++attempt) {
        FTemporaryName = TemporaryNameFor(FName);
        WideFromUtf8(FTemporaryName, wide);
        // Shared for deleting, so it can be renamed while it stays open (the manifest).
        handle = CreateFileW(
            (directory.Handle().Base + wide).c_str(), GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            break;
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    if (handle == INVALID_HANDLE_VALUE)
        throw EFCreateError(FDisplayPath, Win32Reason(error));
    Identity identity;
    if (!IdentityOf(handle, identity)) {
        error = GetLastError();
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
        CloseHandle(handle);
        throw EFCreateError(FDisplayPath, Win32Reason(error));
    }
    FDescriptor = reinterpret_cast<std::intptr_t>(handle);
    FDevice = identity.Volume;
    FInode = identity.Index;
}

void PendingFile::Release() noexcept {
    if (FDescriptor != -1)
        CloseHandle(AsHandle(FDescriptor));
    FDescriptor = -1;
    if (!FPlaced) {
        std::wstring wide;
        if (WideFromUtf8(FTemporaryName, wide))
            DeleteFileW((FDirectory->Handle().Base + wide).c_str());
    }
    FPlaced = true;
}

void PendingFile::Write(std::span<const std::uint8_t> bytes) {
    if (FFailed || FDescriptor == -1)
        throw EWriteError(FDisplayPath, SystemReason(EBADF));
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(AsHandle(FDescriptor), data, chunk, &written, nullptr) || written == 0) {
            FFailed = true;
            throw EWriteError(FDisplayPath, Win32Reason(GetLastError()));
        }
        data += written;
        left -= written;
    }
}

void PendingFile::CloseChecked() {
    if (FDescriptor == -1)
        return;
    const bool closed = CloseHandle(AsHandle(FDescriptor));
    FDescriptor = -1;
    if (!closed) {
        FFailed = true;
        throw EWriteError(FDisplayPath, Win32Reason(GetLastError()));
    }
}

namespace {

// What stands at `name` must be one that creating the file would have replaced: a file this user
// may write, or a link (a reparse point), which is replaced itself. A directory refuses, and so
// does a read-only file.
void CheckReplaceableName(const std::wstring& path, const std::string& displayPath,
                          PendingFile::Links links) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (IsMissing(error))
            return;
        throw EFCreateError(displayPath, Win32Reason(error));
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        if (links == PendingFile::Links::Refuse)
            throw EFCreateError(displayPath, N_("a symbolic link"));
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw EFCreateError(displayPath, SystemReason(EISDIR));
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw EFCreateError(displayPath, Win32Reason(ERROR_ACCESS_DENIED));
}

} // namespace

namespace {

// Whether the folder refuses this user a new file: a probe made and removed at once (Windows has
// no access call that answers it for a folder's rights and its owner's).
bool RefusesNewFiles(const OutputDirectory& directory, const std::string& name) {
    std::wstring probe;
    if (!WideFromUtf8(TemporaryNameFor(name), probe))
        return false;
    const HANDLE handle =
        CreateFileW((directory.Handle().Base + probe).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    return GetLastError() == ERROR_ACCESS_DENIED;
}

// A plain file with one name: no folder, no link (a reparse point), no hard link.
bool IsLoneFile(const BY_HANDLE_FILE_INFORMATION& information) {
    return (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           information.nNumberOfLinks == 1;
}

} // namespace

// Windows grants adding a file to a folder apart from writing a file in it: in a folder that
// refuses the temporary, a plain file of the name with no other name that this user may write is
// written in place, and so keeps its owner and its access list (a rename would give it the
// temporary's).
bool WriteInPlace(const OutputDirectory& directory, const std::string& name, const std::string& path,
                  std::span<const std::uint8_t> bytes) {
    std::wstring wide;
    if (!ValidName(name, wide) || IsDeviceName(name))
        return false;
    const std::wstring full = directory.Handle().Base + wide;
    DWORD error = 0;
    const HANDLE looked = OpenName(full, FILE_READ_ATTRIBUTES, error);
    if (looked == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION before{};
    const bool lone = GetFileInformationByHandle(looked, &before) && IsLoneFile(before);
    CloseHandle(looked);
    if (!lone || !RefusesNewFiles(directory, name))
        return false;
    CheckReplaceableName(full, path, PendingFile::Links::Refuse);
    // Not following a link put there meanwhile; checked once open.
    const HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw EFCreateError(path, Win32Reason(GetLastError()));
    BY_HANDLE_FILE_INFORMATION opened{};
    if (!GetFileInformationByHandle(file, &opened) || !IsLoneFile(opened) ||
        opened.dwVolumeSerialNumber != before.dwVolumeSerialNumber ||
        opened.nFileIndexHigh != before.nFileIndexHigh || opened.nFileIndexLow != before.nFileIndexLow) {
        CloseHandle(file);
        throw EFCreateError(path, N_("replaced while it was opened"));
    }
    const auto fail = [&] {
        const DWORD failure = GetLastError();
        CloseHandle(file);
        throw EWriteError(path, Win32Reason(failure));
    };
    if (!SetEndOfFile(file))
        fail();
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD written = 0;
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!WriteFile(file, bytes.data() + done, count, &written, nullptr))
            fail();
        done += written;
    }
    if (!CloseHandle(file))
        throw EWriteError(path, Win32Reason(GetLastError()));
    return true;
}

void PendingFile::CheckReplaceable(Links links) const {
    std::wstring wide;
    WideFromUtf8(FName, wide);
    CheckReplaceableName(FDirectory->Handle().Base + wide, FDisplayPath, links);
}

namespace {

// A placed file is seen like any other: the temporary's hidden mark goes before it is renamed
// (a rename keeps a file's attributes).
bool ShowFile(HANDLE handle) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        return false;
    basic.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_HIDDEN) | FILE_ATTRIBUTE_NORMAL;
    if (basic.FileAttributes != FILE_ATTRIBUTE_NORMAL)
        basic.FileAttributes &= ~FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
}

// Shows the temporary `name` in `directory` (the file `identity`): through its open handle, or,
// once it is closed (the command's files are closed when written, before they are claimed),
// through a handle opened for it and checked to be this file. Returns 0 or the Win32 error.
DWORD ShowTemporary(std::intptr_t descriptor, const OutputDirectory& directory, const std::string& name,
                    const Identity& identity) {
    if (descriptor != -1)
        return ShowFile(AsHandle(descriptor)) ? 0 : GetLastError();
    std::wstring wide;
    WideFromUtf8(name, wide);
    DWORD error = 0;
    const HANDLE handle =
        OpenName(directory.Handle().Base + wide, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, error);
    if (handle == INVALID_HANDLE_VALUE)
        return error;
    Identity found;
    if (!IdentityOf(handle, found))
        error = GetLastError();
    else if (!(found == identity))
        error = ERROR_FILE_NOT_FOUND;
    else if (!ShowFile(handle))
        error = GetLastError();
    CloseHandle(handle);
    return error;
}

} // namespace

void PendingFile::ReplaceName(Links links, bool keepOpen) {
    if (FFailed || FPlaced)
        throw std::logic_error("PendingFile: replacing with a failed or placed file");
    CheckReplaceable(links);
    if (const DWORD error =
            ShowTemporary(FDescriptor, *FDirectory, FTemporaryName, Identity{FDevice, FInode});
        error != 0)
        throw EFCreateError(FDisplayPath, Win32Reason(error));
    if (!keepOpen)
        CloseChecked();
    std::wstring from, to;
    WideFromUtf8(FTemporaryName, from);
    WideFromUtf8(FName, to);
    const std::wstring& base = FDirectory->Handle().Base;
    if (const DWORD error = Move(base + from, base + to, true); error != 0)
        throw EFCreateError(FDisplayPath, Win32Reason(error));
    FPlaced = true;
}

bool PendingFile::Claim(const std::string& name, std::string displayPath) {
    if (FFailed || FPlaced)
        throw std::logic_error("PendingFile::Claim on a failed or placed file");
    std::wstring to;
    if (!ValidName(name, to))
        throw EFCreateError(displayPath, SystemReason(EINVAL));
    if (IsDeviceName(name))
        throw EFCreateError(displayPath, N_("a device name"));
    if (const DWORD error =
            ShowTemporary(FDescriptor, *FDirectory, FTemporaryName, Identity{FDevice, FInode});
        error != 0)
        throw EFCreateError(displayPath, Win32Reason(error));
    CloseChecked();
    std::wstring from;
    WideFromUtf8(FTemporaryName, from);
    const std::wstring& base = FDirectory->Handle().Base;
    const DWORD error = Move(base + from, base + to, false);
    if (error == ERROR_ALREADY_EXISTS)
        return false;
    if (error != 0)
        throw EFCreateError(displayPath, Win32Reason(error));
    FName = name;
    FDisplayPath = std::move(displayPath);
    FPlaced = true;
    return true;
}

void PendingFile::Unclaim() {
    if (!FPlaced)
        throw std::logic_error("PendingFile::Unclaim on a file not placed");
    const std::wstring& base = FDirectory->Handle().Base;
    std::wstring name;
    WideFromUtf8(FName, name);
    const HANDLE handle = OpenIfStillTheFile(base + name, Identity{FDevice, FInode}, FDisplayPath);
    if (handle == INVALID_HANDLE_VALUE)
        throw RemoveFileError(FDisplayPath, N_("replaced by another file"));
    CloseHandle(handle);
    const std::string temporary = TemporaryNameFor(FName);
    std::wstring to;
    WideFromUtf8(temporary, to);
    if (const DWORD error = Move(base + name, base + to, false); error != 0)
        throw RemoveFileError(FDisplayPath, Win32Reason(error));
    FTemporaryName = temporary;
    FPlaced = false;
}

void PendingFile::Truncate(std::uint64_t size) {
    if (FDescriptor == -1)
        return;
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(AsHandle(FDescriptor), position, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(AsHandle(FDescriptor)))
        throw EWriteError(FDisplayPath, Win32Reason(GetLastError()));
}

bool MeansNotFound(const std::error_code& code) {
    if (code.category() == std::system_category())
        return code.value() == ERROR_FILE_NOT_FOUND || code.value() == ERROR_PATH_NOT_FOUND;
    return code == std::errc::no_such_file_or_directory;
}

} // namespace tessarin
