// SPDX-License-Identifier: MIT
// Writing files without ever clobbering one by accident. Every file the programs write goes out
// the same way: its bytes go to a new temporary file beside its name, created exclusively and
// without following links, and only a finished, checked file is put in place, by a rename (the
// window's rule: a file of the same name is replaced) or by a link that fails when the name is
// taken (the headless command's rule: nothing that exists is ever replaced). A final name is
// never opened for writing, so nothing is written through a symbolic link, a FIFO or a hard link,
// and a failure or a kill leaves no torn file under a final name. A file for the headless
// command's rule is made without any name where the system allows it (Linux's O_TMPFILE): it
// shows in the directory only once a link gives it its name, and a kill leaves nothing of it.
// One header, two halves chosen by the build: OutputFilePosix.cpp (descriptors, openat, renameat)
// and OutputFileWin32.cpp (handles, CreateFileW, MoveFileExW; names in UTF-8, wide inside).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace tessarin {

// The directory separator of the platform: "\" on Windows, "/" elsewhere.
#ifdef _WIN32
inline constexpr char DirectorySeparator = '\\';
#else
inline constexpr char DirectorySeparator = '/';
#endif

// The directory text exactly as given, the separator and the name; the name alone for an empty text.
std::string OutputPath(const std::string& directoryText, std::string_view fileName);

// The last separator in `path`, or npos.
std::string::size_type LastSeparator(const std::string& path);
// The directory text of a file path: the text before its last separator ("" for a bare name,
// "/" for a file in the root).
std::string DirectoryTextOf(const std::string& path);

// Whether a failure's code says that a file or directory on the way does not exist (ENOENT; on
// Windows also the Win32 codes for a file or path not found).
bool MeansNotFound(const std::error_code& code);

// A directory held open: names are resolved against it, so moving or replacing the directory
// while it is held cannot send files elsewhere.
class OutputDirectory {
public:
    // The directory text used as typed, "" for the current directory. Raises EInOutError
    // "ディレクトリ %s を開けません" (with the system's reason) when it cannot be opened.
    static OutputDirectory Open(const std::string& directoryText);
    // The directory that holds `path` (the text before its last separator, "" for a bare name;
    // on Windows "/" and "\\" both separate),
    // and the name after it. Raises EFCreateError(path) when the directory cannot be opened.
    static OutputDirectory OpenParentOf(const std::string& path, std::string& name);

    OutputDirectory(OutputDirectory&&) noexcept;
    OutputDirectory& operator=(OutputDirectory&&) noexcept;
    ~OutputDirectory();

    // The path of `name` in it as the user sees it: the text, the separator and the name, with no
    // second separator after a text that ends in one ("out/" gives "out/name", "/" gives "/name").
    std::string PathOf(std::string_view name) const;

    // Removes `name` if it is still the file that `file` placed there; raises EInOutError with the
    // reason when the removal fails. Used to take back a file whose partner could not be written.
    void RemovePlaced(const std::string& name, const class PendingFile& file) const;

    // Whether `other` is this directory (the same device and inode).
    bool SameAs(const OutputDirectory& other) const;

    // Removes this program's temporaries left in the directory by runs that died: regular files
    // of this user whose names are exactly those of temporaries, whose process has ended and
    // which are unchanged for `minimumAgeSeconds` (a process of another machine or container may
    // have the same id). Failures are ignored: it is tidying only.
    void RemoveStaleTemporaries(std::int64_t minimumAgeSeconds = 3600) const;

    struct Impl;
    const Impl& Handle() const { return *FImpl; }

private:
    explicit OutputDirectory(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> FImpl;
};

// A file on its way: a temporary in its directory, written, then put in place under a name. The
// destructor removes the temporary when the file was never placed (a failure, an exception). A
// temporary's name is ".<name>.<8 hex digits>.<process id>.tessarin-tmp"; a file for Claim may
// have no name at all until it is claimed.
class PendingFile {
public:
    // How the file will be put in place. For Replace it is a named temporary, renamed over the
    // name. For Claim it is made without a name where the file system allows it (O_TMPFILE, with
    // a link to the name to claim it: one operation on the directory a file, and nothing left by
    // a kill) and is a named temporary elsewhere, or once unnamed files hold half of the
    // descriptors this process may have, less those kept for writing (KeepDescriptorsForWriting):
    // unnamed files stay open until they are claimed.
    enum class Placement { Replace, Claim };

    // What a replace does with a symbolic link standing at the name. A maze's name is the
    // program's own, so a link found there was planted and is replaced itself. A name the user
    // gave (a manifest, a book) may be a link on purpose, to a place a rename must not remove it
    // from (/dev/stdout): it is refused instead.
    enum class Links { Replace, Refuse };

    // Creates a new temporary in `directory` for a file to be called `name` (its name says so).
    // `displayPath` names the file in messages; empty, they name the temporary itself (a file
    // whose final name is not known yet: a name it is offered may be taken). Raises
    // EFCreateError(displayPath) when it cannot be created (a missing or protected directory, an
    // invalid name).
    PendingFile(const OutputDirectory& directory, std::string name, std::string displayPath,
                Placement placement = Placement::Replace);
    PendingFile(PendingFile&&) noexcept;
    PendingFile& operator=(PendingFile&&) noexcept;
    ~PendingFile();

    // Appends `bytes`. Raises EWriteError(displayPath) when the write fails (a full disk, a file
    // size limit); the file then takes no more writes.
    void Write(std::span<const std::uint8_t> bytes);
    void Write(std::string_view text);

    // The window's rule: closes the file and renames it over what stands at its name: a regular
    // file, or a link to a file or to nothing, which is replaced itself, never its target. Raises
    // EFCreateError(displayPath) when the name is a directory, a file this user may not write or
    // one without any write permission bit (for root too), as creating it would have been
    // refused, or a device, FIFO or socket (or a link to one of these or to a directory), and
    // EWriteError when closing fails; the old file is then exactly as it was.
    void Replace(Links links = Links::Replace);

    // The headless command's rule: closes the file and gives it `name` only if nothing stands
    // there. Returns false when the name is taken (by anything: a file, a link, a directory); the
    // file stays a temporary and may be offered another name. Raises EWriteError when closing
    // fails (an unnamed file is closed once it has its name, which it then gives up again),
    // EFCreateError(displayPath) for any other refusal. After true, Name() is `name` and
    // DisplayPath() is `displayPath`.
    bool Claim(const std::string& name, std::string displayPath);

    // Undoes a Claim: the file goes back to a temporary name (a named one, also for a file that
    // was unnamed), so it can claim another name (its partner's name was taken). Raises
    // EInOutError when the name no longer holds this file or the rename fails; the file is then
    // left where it is.
    void Unclaim();

    // Raises what Replace would raise for what stands at the name now, without replacing it.
    void CheckReplaceable(Links links = Links::Replace) const;

    // Replace, but the file stays open: further writes append to the file now under its name
    // (the manifest, which grows while the run goes on). Close ends it.
    void ReplaceKeepOpen(Links links = Links::Replace);
    // Cuts the file back to `size` bytes (after a write that failed half way).
    void Truncate(std::uint64_t size);
    // Closes a file kept open; raises EWriteError when that fails. An unnamed file takes no more
    // writes but stays open until it is claimed: closing it would end it.
    void Close();

    const std::string& Name() const { return FName; }
    const std::string& DisplayPath() const { return FDisplayPath; }
    bool Placed() const { return FPlaced; }
    // Whether the file has no name in its directory yet (always false on Windows).
    bool Unnamed() const { return FUnnamed; }
    // Identity of the file (device and inode; on Windows the volume serial number and file index),
    // so a name can be checked to still be this file.
    std::uint64_t Device() const { return FDevice; }
    std::uint64_t Inode() const { return FInode; }

private:
    void CloseChecked();
    // CheckReplaceable, then the rename over the name (after closing, unless `keepOpen`).
    void ReplaceName(Links links, bool keepOpen);
    // Closes the descriptor and removes the temporary, if there are any; never throws.
    void Release() noexcept;

    const OutputDirectory* FDirectory;
    std::string FName;
    std::string FDisplayPath;
    std::string FTemporaryName;
    // The open temporary: a descriptor, or a HANDLE on Windows; -1 when closed (-1 is also
    // Windows' INVALID_HANDLE_VALUE).
    std::intptr_t FDescriptor = -1;
    bool FFailed = false;
    bool FPlaced = false;
    bool FUnnamed = false;
    bool FClosed = false; // an unnamed file after Close: open, but taking no more writes
    std::uint64_t FDevice = 0;
    std::uint64_t FInode = 0;
};

// The descriptors to keep free of unnamed files for the files written at once (one a thread that
// writes), besides half of those this process may have; 0 unless set.
void KeepDescriptorsForWriting(long count);

// For tests: whether files for Claim may be unnamed (true unless set otherwise); false makes
// every one a named temporary, as on a file system without unnamed files.
void AllowUnnamedFiles(bool allowed);

// The window's save: `bytes` written as the file `path` (the directory text, the separator and
// the name, or a bare name), replacing a file of that name as described for Replace. Raises
// EFCreateError(path) when the file cannot be created or may not be replaced, EWriteError(path)
// when writing fails; either way the file system is as it was. In a directory this user may not
// write, where no temporary can be made, a regular file of the name that the user may write (and
// that has no other name) is written in place instead, keeping its owner and mode (on Windows: in
// a folder that refuses this user a new file, keeping its owner and access list); a failed write
// there can leave it short.
void WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace tessarin
