// SPDX-License-Identifier: MIT
// POSIX: the directory is held as a descriptor and every name is resolved against it (openat,
// renameat, unlinkat). Nothing here opens a final name.
#include "files/OutputFile.h"
#include "files/OutputFileShared.h"

#include "Exceptions.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin {

struct OutputDirectory::Impl {
    int Descriptor = -1;
    std::string Text;
    ~Impl() {
        if (Descriptor >= 0)
            ::close(Descriptor);
    }
};

namespace {

// Opens a directory for resolving names in it only; no permission to list it is needed.
int OpenDirectoryDescriptor(const std::string& text) {
    const char* const path = text.empty() ? "." : text.c_str();
#ifdef O_PATH
    constexpr int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    int descriptor;
    do
        descriptor = ::open(path, flags);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Whether `name` in `directory` is still the file of that device and inode. False when something
// else stands there or nothing; raises EInOutError(removal of `shown`) when it cannot be told.
bool StillTheFile(int directory, const std::string& name, std::uint64_t device, std::uint64_t inode,
                  const std::string& shown) {
    struct stat status {};
    if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return false;
        throw RemoveFileError(shown, SystemReason(errno));
    }
    return static_cast<std::uint64_t>(status.st_dev) == device && static_cast<std::uint64_t>(status.st_ino) == inode;
}

// Renames `from` to `to` in one directory only if nothing stands at `to`. Returns 0, or the errno
// value; EEXIST when the name is taken.
int RenameWithoutReplacing(int directory, const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // File systems without the flag say so; they still have links.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
#endif
    if (::linkat(directory, from.c_str(), directory, to.c_str(), 0) != 0)
        return errno;
    // The file is whole under its name now. Should the temporary's name fail to go, it is one
    // more link to the same file, under a name that says it is a temporary, which the next run
    // of the directory removes.
    ::unlinkat(directory, from.c_str(), 0);
    return 0;
}

} // namespace

OutputDirectory::OutputDirectory(std::unique_ptr<Impl> impl) : FImpl(std::move(impl)) {}
OutputDirectory::OutputDirectory(OutputDirectory&&) noexcept = default;
OutputDirectory& OutputDirectory::operator=(OutputDirectory&&) noexcept = default;
OutputDirectory::~OutputDirectory() = default;

OutputDirectory OutputDirectory::Open(const std::string& directoryText) {
    auto impl = std::make_unique<Impl>();
    impl->Text = directoryText;
    const std::string shown = directoryText.empty() ? "." : directoryText;
    if (HasNul(directoryText))
        throw OpenDirectoryError(shown, SystemReason(EINVAL));
    impl->Descriptor = OpenDirectoryDescriptor(directoryText);
    if (impl->Descriptor < 0)
        throw OpenDirectoryError(shown, SystemReason(errno));
    return OutputDirectory(std::move(impl));
}

OutputDirectory OutputDirectory::OpenParentOf(const std::string& path, std::string& name) {
    auto impl = std::make_unique<Impl>();
    impl->Text = DirectoryTextOf(path);
    const std::string::size_type slash = LastSeparator(path);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The file system would see only the text before a NUL byte: another file than the one named.
    if (HasNul(path) || name.empty())
        throw EFCreateError(path, SystemReason(EINVAL));
    impl->Descriptor = OpenDirectoryDescriptor(impl->Text);
    if (impl->Descriptor < 0)
        throw EFCreateError(path, SystemReason(errno));
    return OutputDirectory(std::move(impl));
}

bool OutputDirectory::SameAs(const OutputDirectory& other) const {
    struct stat mine {}, theirs {};
    return ::fstat(FImpl->Descriptor, &mine) == 0 && ::fstat(other.FImpl->Descriptor, &theirs) == 0 &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

std::string OutputDirectory::PathOf(std::string_view name) const {
    return PathInDirectory(FImpl->Text, name);
}

void OutputDirectory::RemovePlaced(const std::string& name, const PendingFile& file) const {
    // Gone already, or someone else's file stands there now: nothing of ours to remove.
    if (!StillTheFile(FImpl->Descriptor, name, file.Device(), file.Inode(), PathOf(name)))
        return;
    if (::unlinkat(FImpl->Descriptor, name.c_str(), 0) != 0 && errno != ENOENT)
        throw RemoveFileError(PathOf(name), SystemReason(errno));
}

void OutputDirectory::RemoveStaleTemporaries(std::int64_t minimumAgeSeconds) const {
    const int listing = ::openat(FImpl->Descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* const entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(entries)) {
        const long owner = TemporaryOwner(entry->d_name);
        if (owner <= 0)
            continue;
        struct stat status {};
        if (::fstatat(FImpl->Descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
            now - status.st_mtime < minimumAgeSeconds || !ProcessHasEnded(owner))
            continue;
        ::unlinkat(FImpl->Descriptor, entry->d_name, 0);
    }
    ::closedir(entries);
}

PendingFile::PendingFile(const OutputDirectory& directory, std::string name, std::string displayPath)
    : FDirectory(&directory), FName(std::move(name)), FDisplayPath(std::move(displayPath)) {
    if (FName.empty() || HasNul(FName) || FName.find('/') != std::string::npos)
        throw EFCreateError(FDisplayPath, SystemReason(EINVAL));
    const int dir = directory.Handle().Descriptor;
    const bool namedByTemporary = FDisplayPath.empty();
    for (int attempt = 0; attempt < 100; ++attempt) {
        FTemporaryName = TemporaryNameFor(FName);
        FDescriptor =
            ::openat(dir, FTemporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (FDescriptor >= 0 || (errno != EEXIST && errno != EINTR))
            break;
    }
    if (namedByTemporary)
        FDisplayPath = directory.PathOf(FTemporaryName);
    if (FDescriptor < 0)
        throw EFCreateError(FDisplayPath, SystemReason(errno));
    struct stat status {};
    if (::fstat(FDescriptor, &status) != 0) {
        const int error = errno;
        ::close(FDescriptor);
        ::unlinkat(dir, FTemporaryName.c_str(), 0);
        FDescriptor = -1;
        throw EFCreateError(FDisplayPath, SystemReason(error));
    }
    FDevice = static_cast<std::uint64_t>(status.st_dev);
    FInode = static_cast<std::uint64_t>(status.st_ino);
}

void PendingFile::Release() noexcept {
    if (FDescriptor >= 0)
        ::close(FDescriptor);
    FDescriptor = -1;
    if (!FPlaced)
        ::unlinkat(FDirectory->Handle().Descriptor, FTemporaryName.c_str(), 0);
    FPlaced = true;
}

void PendingFile::Write(std::span<const std::uint8_t> bytes) {
    if (FFailed || FDescriptor < 0)
        throw EWriteError(FDisplayPath, SystemReason(EBADF));
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(FDescriptor, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            FFailed = true;
            throw EWriteError(FDisplayPath, SystemReason(errno));
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void PendingFile::CloseChecked() {
    if (FDescriptor < 0)
        return;
    // The descriptor is gone after close whatever it returns; an error means data that did not
    // reach the file (a network file system reports a full disk here).
    const int closed = ::close(FDescriptor);
    FDescriptor = -1;
    if (closed != 0 && errno != EINTR) {
        FFailed = true;
        throw EWriteError(FDisplayPath, SystemReason(errno));
    }
}

namespace {

// What stands at `name` must be one that creating the file would have replaced: a regular file
// this user may write and that has a write permission bit (a file without any is read-only, for
// root too), or a link to a file or to nothing, which is replaced itself (its target is not
// written). A directory refuses, and so does a device, a FIFO or a socket, or a link to one
// (/dev/stdout): those are not files to put a picture in place of.
void CheckReplaceableName(int directory, const std::string& name, const std::string& displayPath,
                          PendingFile::Links links) {
    struct stat status {};
    if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return;
        throw EFCreateError(displayPath, SystemReason(errno));
    }
    if (S_ISDIR(status.st_mode))
        throw EFCreateError(displayPath, SystemReason(EISDIR));
    if (S_ISLNK(status.st_mode)) {
        if (links == PendingFile::Links::Refuse)
            throw EFCreateError(displayPath, N_("a symbolic link"));
        struct stat target {};
        if (::fstatat(directory, name.c_str(), &target, 0) != 0 || S_ISREG(target.st_mode))
            return; // dangling, or a link to a file: the link goes
        if (S_ISDIR(target.st_mode))
            throw EFCreateError(displayPath, SystemReason(EISDIR));
        throw EFCreateError(displayPath, N_("not a regular file"));
    }
    if (!S_ISREG(status.st_mode))
        throw EFCreateError(displayPath, N_("not a regular file"));
    if (::faccessat(directory, name.c_str(), W_OK, AT_EACCESS) != 0)
        throw EFCreateError(displayPath, SystemReason(errno));
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw EFCreateError(displayPath, SystemReason(EACCES));
}

} // namespace

long CurrentProcessId() {
    return static_cast<long>(::getpid());
}

bool ProcessHasEnded(long id) {
    return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
}

// Where no temporary can be made beside it because this user may not write the directory, a file
// of the name that the user may write is written in place, as a save wrote it before: its owner
// and mode stay. Only a regular file with no other name is: nothing is written through a link, a
// FIFO or into another name's file. False, with nothing touched, when that is not the case; raises
// EFCreateError(path) when it may not be replaced or opened, EWriteError(path) when writing fails
// (the file may then be short).
bool WriteInPlace(const OutputDirectory& directory, const std::string& name, const std::string& path,
                  std::span<const std::uint8_t> bytes) {
    const int dir = directory.Handle().Descriptor;
    struct stat status {};
    if (::faccessat(dir, ".", W_OK, AT_EACCESS) == 0 || errno != EACCES ||
        ::fstatat(dir, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        status.st_nlink != 1)
        return false;
    CheckReplaceableName(dir, name, path, PendingFile::Links::Refuse);
    // Not following a link, and not waiting on a FIFO put there meanwhile; checked once open.
    const int descriptor = ::openat(dir, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        throw EFCreateError(path, SystemReason(errno));
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1 ||
        opened.st_dev != status.st_dev || opened.st_ino != status.st_ino) {
        ::close(descriptor);
        throw EFCreateError(path, N_("replaced while it was opened"));
    }
    const auto fail = [&](int error) {
        ::close(descriptor);
        throw EWriteError(path, SystemReason(error));
    };
    if (::ftruncate(descriptor, 0) != 0)
        fail(errno);
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail(errno);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::close(descriptor) != 0 && errno != EINTR)
        throw EWriteError(path, SystemReason(errno));
    return true;
}

void PendingFile::CheckReplaceable(Links links) const {
    CheckReplaceableName(FDirectory->Handle().Descriptor, FName, FDisplayPath, links);
}

void PendingFile::ReplaceName(Links links, bool keepOpen) {
    if (FFailed || FPlaced)
        throw std::logic_error("PendingFile: replacing with a failed or placed file");
    CheckReplaceable(links);
    if (!keepOpen)
        CloseChecked();
    const int dir = FDirectory->Handle().Descriptor;
    if (::renameat(dir, FTemporaryName.c_str(), dir, FName.c_str()) != 0)
        throw EFCreateError(FDisplayPath, SystemReason(errno));
    FPlaced = true;
}

bool PendingFile::Claim(const std::string& name, std::string displayPath) {
    if (FFailed || FPlaced)
        throw std::logic_error("PendingFile::Claim on a failed or placed file");
    CloseChecked();
    if (name.empty() || HasNul(name) || name.find('/') != std::string::npos)
        throw EFCreateError(displayPath, SystemReason(EINVAL));
    const int error = RenameWithoutReplacing(FDirectory->Handle().Descriptor, FTemporaryName, name);
    if (error == EEXIST)
        return false;
    if (error != 0)
        throw EFCreateError(displayPath, SystemReason(error));
    FName = name;
    FDisplayPath = std::move(displayPath);
    FPlaced = true;
    return true;
}

void PendingFile::Unclaim() {
    if (!FPlaced)
        throw std::logic_error("PendingFile::Unclaim on a file not placed");
    const int dir = FDirectory->Handle().Descriptor;
    if (!StillTheFile(dir, FName, FDevice, FInode, FDisplayPath))
        throw RemoveFileError(FDisplayPath, N_("replaced by another file"));
    const std::string temporary = TemporaryNameFor(FName);
    const int error = RenameWithoutReplacing(dir, FName, temporary);
    if (error != 0)
        throw RemoveFileError(FDisplayPath, SystemReason(error));
    FTemporaryName = temporary;
    FPlaced = false;
}

void PendingFile::Truncate(std::uint64_t size) {
    if (FDescriptor >= 0 && (::ftruncate(FDescriptor, static_cast<off_t>(size)) != 0 ||
                             ::lseek(FDescriptor, static_cast<off_t>(size), SEEK_SET) < 0))
        throw EWriteError(FDisplayPath, SystemReason(errno));
}

} // namespace tessarin
