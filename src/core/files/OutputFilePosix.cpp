// SPDX-License-Identifier: MIT
// POSIX: the directory is held as a descriptor and every name is resolved against it (openat,
// renameat, unlinkat, linkat). Nothing here opens a final name. Files for a claim are made
// unnamed (O_TMPFILE) where the file system allows it and linked under their name when claimed.
#include "Exceptions.h"
#include "files/OutputFile.h"
#include "files/OutputFileShared.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarin {

// How an unnamed file gets a name in a directory: not found out yet, by its descriptor
// (AT_EMPTY_PATH, which older kernels allow only to privileged processes), by its link in
// /proc/self/fd, or not at all (no O_TMPFILE there, or no way to link).
enum class LinkWay { Unknown, Descriptor, ProcLink, None };

struct OutputDirectory::Impl {
    int Descriptor = -1;
    std::string Text;
    // Found out by the first unnamed file; workers make files in the directory at once.
    mutable std::atomic<LinkWay> UnnamedWay{LinkWay::Unknown};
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
    return static_cast<std::uint64_t>(status.st_dev) == device &&
           static_cast<std::uint64_t>(status.st_ino) == inode;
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

std::atomic<bool> UnnamedAllowed{true};

// Unnamed files stay open until they are claimed: they hold at most half of the descriptors this
// process may have, less those kept for the files being written at once, so a run of many jobs
// never runs out (the rest are named temporaries, closed once written).
std::atomic<long> UnnamedOpen{0};
std::atomic<long> KeptForWriting{0};

long UnnamedBudget() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    const long half = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 1 << 20
                          ? 1L << 19
                          : static_cast<long>(limit.rlim_cur / 2);
    return half - KeptForWriting.load(std::memory_order_relaxed);
}

bool TakeUnnamedDescriptor() {
    if (UnnamedOpen.fetch_add(1, std::memory_order_relaxed) < UnnamedBudget())
        return true;
    UnnamedOpen.fetch_sub(1, std::memory_order_relaxed);
    return false;
}

void GiveUnnamedDescriptor() {
    UnnamedOpen.fetch_sub(1, std::memory_order_relaxed);
}

// "/proc/self/fd/N": the open file `descriptor` as a path to link.
std::string ProcLinkOf(int descriptor) {
    char path[40];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
    return path;
}

// Links the unnamed file `descriptor` as `name` in `directory`, the way `way` says. Returns 0 or
// the errno value; EEXIST when the name is taken.
int LinkUnnamed(int descriptor, LinkWay way, int directory, const char* name) {
    const int linked = way == LinkWay::Descriptor ? ::linkat(descriptor, "", directory, name, AT_EMPTY_PATH)
                                                  : ::linkat(AT_FDCWD, ProcLinkOf(descriptor).c_str(),
                                                             directory, name, AT_SYMLINK_FOLLOW);
    return linked == 0 ? 0 : errno;
}

// How unnamed files in `directory` get names, found out with the unnamed file `descriptor`. A link
// to "." tells without making anything: it fails with EEXIST once the file to link is found, and
// with ENOENT when it is not (AT_EMPTY_PATH refused, no /proc).
LinkWay FindLinkWay(int descriptor, int directory) {
    for (const LinkWay way : {LinkWay::Descriptor, LinkWay::ProcLink})
        if (LinkUnnamed(descriptor, way, directory, ".") == EEXIST)
            return way;
    return LinkWay::None;
}

} // namespace

void AllowUnnamedFiles(bool allowed) {
    UnnamedAllowed = allowed;
}

void KeepDescriptorsForWriting(long count) {
    KeptForWriting = count;
}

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
    struct stat mine {
    }, theirs{};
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

namespace {

// An unnamed file in `directory`, open for writing, or -1 (the file system has none, the budget
// of descriptors is spent, or any failure: the named temporary that is made instead says why).
int OpenUnnamed(const OutputDirectory::Impl& directory) {
    if (!UnnamedAllowed || directory.UnnamedWay == LinkWay::None || !TakeUnnamedDescriptor())
        return -1;
    int descriptor;
    do
        descriptor = ::openat(directory.Descriptor, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        // Not on this file system (EOPNOTSUPP), or not in this kernel (EISDIR, EINVAL).
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
            directory.UnnamedWay = LinkWay::None;
        GiveUnnamedDescriptor();
        return -1;
    }
    if (directory.UnnamedWay == LinkWay::Unknown)
        directory.UnnamedWay = FindLinkWay(descriptor, directory.Descriptor);
    if (directory.UnnamedWay == LinkWay::None) {
        ::close(descriptor);
        GiveUnnamedDescriptor();
        return -1;
    }
    return descriptor;
}

} // namespace

PendingFile::PendingFile(const OutputDirectory& directory, std::string name, std::string displayPath,
                         Placement placement)
    : FDirectory(&directory), FName(std::move(name)), FDisplayPath(std::move(displayPath)) {
    if (FName.empty() || HasNul(FName) || FName.find('/') != std::string::npos)
        throw EFCreateError(FDisplayPath, SystemReason(EINVAL));
    const int dir = directory.Handle().Descriptor;
    const bool namedByTemporary = FDisplayPath.empty();
    if (placement == Placement::Claim)
        FDescriptor = OpenUnnamed(directory.Handle());
    FUnnamed = FDescriptor >= 0;
    if (FUnnamed && namedByTemporary)
        FDisplayPath = directory.PathOf(FName);
    for (int attempt = 0; !FUnnamed && attempt < 100; ++attempt) {
        FTemporaryName = TemporaryNameFor(FName);
        FDescriptor =
            ::openat(dir, FTemporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (FDescriptor >= 0 || (errno != EEXIST && errno != EINTR))
            break;
    }
    if (namedByTemporary && !FUnnamed)
        FDisplayPath = directory.PathOf(FTemporaryName);
    if (FDescriptor < 0)
        throw EFCreateError(FDisplayPath, SystemReason(errno));
    struct stat status {};
    if (::fstat(FDescriptor, &status) != 0) {
        const int error = errno;
        ::close(FDescriptor);
        if (FUnnamed)
            GiveUnnamedDescriptor();
        else
            ::unlinkat(dir, FTemporaryName.c_str(), 0);
        FDescriptor = -1;
        FUnnamed = false;
        throw EFCreateError(FDisplayPath, SystemReason(error));
    }
    FDevice = static_cast<std::uint64_t>(status.st_dev);
    FInode = static_cast<std::uint64_t>(status.st_ino);
}

void PendingFile::Release() noexcept {
    if (FDescriptor >= 0) {
        // An unnamed file ends here with its descriptor.
        ::close(FDescriptor);
        if (FUnnamed)
            GiveUnnamedDescriptor();
    }
    FDescriptor = -1;
    if (!FPlaced && !FUnnamed)
        ::unlinkat(FDirectory->Handle().Descriptor, FTemporaryName.c_str(), 0);
    FUnnamed = false;
    FPlaced = true;
}

void PendingFile::Write(std::span<const std::uint8_t> bytes) {
    if (FFailed || FDescriptor < 0 || FClosed)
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
    if (FFailed || FPlaced || FUnnamed)
        throw std::logic_error("PendingFile: replacing with a failed, placed or unnamed file");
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
    // An unnamed file ends with its descriptor: it is closed once it has its name.
    const bool unnamed = FUnnamed;
    if (!unnamed)
        CloseChecked();
    if (name.empty() || HasNul(name) || name.find('/') != std::string::npos)
        throw EFCreateError(displayPath, SystemReason(EINVAL));
    const OutputDirectory::Impl& directory = FDirectory->Handle();
    // Neither a link nor this rename replaces: both fail with EEXIST wherever anything stands at
    // the name.
    const int error = unnamed ? LinkUnnamed(static_cast<int>(FDescriptor), directory.UnnamedWay,
                                            directory.Descriptor, name.c_str())
                              : RenameWithoutReplacing(directory.Descriptor, FTemporaryName, name);
    if (error == EEXIST)
        return false;
    if (error != 0)
        throw EFCreateError(displayPath, SystemReason(error));
    FName = name;
    FDisplayPath = std::move(displayPath);
    FPlaced = true;
    if (unnamed) {
        FUnnamed = false;
        GiveUnnamedDescriptor();
        try {
            CloseChecked();
        } catch (...) {
            // Not all of it may have reached the file: the name is given up again.
            try {
                if (StillTheFile(directory.Descriptor, FName, FDevice, FInode, FDisplayPath))
                    ::unlinkat(directory.Descriptor, FName.c_str(), 0);
            } catch (const Exception&) {
            }
            throw;
        }
    }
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

bool MeansNotFound(const std::error_code& code) {
    return code == std::errc::no_such_file_or_directory;
}

} // namespace tessarin
