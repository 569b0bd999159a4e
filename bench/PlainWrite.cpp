// SPDX-License-Identifier: MIT
// The floor of bench/batch-throughput: writes finished files under their names with plain writes
// (open, write, close; no temporary, no claim), as the cheapest writer of the same files would.
// Reads its share of the files named in LIST (one path a line: the INDEXth of every PROCESSES)
// into memory first, then writes each into OUT-DIR under its own name.
// With --unnamed, each file is made the way tessarin-batch makes its files on Linux: unnamed
// (O_TMPFILE) in OUT-DIR, written, then linked under its name and closed, so no name ever shows a
// half-written file. With --threads N, the share is written by N threads of this process, each
// every Nth file, as the workers of one tessarin-batch process make theirs (each thread reads its
// files first, and all start writing once all have read).
//
//   tessarin_plain_write [--unnamed] [--threads N] LIST INDEX PROCESSES OUT-DIR
#include <atomic>
#include <barrier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using NamedBytes = std::pair<std::string, std::string>; // name, bytes

bool WriteAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// The file at `path` into `bytes`, read whole in one go (its size first), so reading costs this
// side as little as it can: the program it is set against reads nothing.
bool ReadWhole(const std::string& path, std::string& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    return done == bytes.size();
}

bool WritePlain(int directory, const NamedBytes& file) {
    const int fd = openat(directory, file.first.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, file.second);
    return close(fd) == 0 && written;
}

bool WriteUnnamed(int directory, const NamedBytes& file) {
    const int fd = openat(directory, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool done = WriteAll(fd, file.second);
    if (done && linkat(fd, "", directory, file.first.c_str(), AT_EMPTY_PATH) != 0) {
        char proc[40];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        done = linkat(AT_FDCWD, proc, directory, file.first.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    return close(fd) == 0 && done;
}

} // namespace

int main(int argc, char** argv) {
    bool unnamed = false;
    long threads = 1;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--unnamed") == 0)
            unnamed = true;
        else if (std::strcmp(argv[first], "--threads") == 0 && first + 1 < argc)
            threads = std::strtol(argv[++first], nullptr, 10);
        else
            break;
    }
    if (argc - first != 4 || threads < 1) {
        std::fprintf(stderr,
                     "usage: tessarin_plain_write [--unnamed] [--threads N] LIST INDEX PROCESSES OUT-DIR\n");
        return 2;
    }
    const long index = std::strtol(argv[first + 1], nullptr, 10),
               processes = std::strtol(argv[first + 2], nullptr, 10);
    const std::string outDir = argv[first + 3];
    std::ifstream list(argv[first]);
    std::vector<NamedBytes> files;
    std::string path;
    for (long line = 0; std::getline(list, path); ++line) {
        if (processes <= 0 || line % processes != index)
            continue;
        files.emplace_back(path, std::string());
    }
    const int directory = open(outDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        std::perror(outDir.c_str());
        return 1;
    }
    // Each thread reads its files, and once all have read, writes them: only the writing is
    // shared out differently from the processes'.
    std::atomic<bool> failed{false};
    std::barrier allRead(threads);
    const auto share = [&](std::size_t from) {
        const auto mine = [&](auto each) {
            for (std::size_t i = from; i < files.size() && !failed; i += static_cast<std::size_t>(threads))
                each(files[i]);
        };
        mine([&](NamedBytes& file) {
            if (!ReadWhole(file.first, file.second)) {
                std::perror(file.first.c_str());
                failed = true;
                return;
            }
            const std::size_t slash = file.first.rfind('/');
            file.first = slash == std::string::npos ? file.first : file.first.substr(slash + 1);
        });
        allRead.arrive_and_wait();
        mine([&](const NamedBytes& file) {
            if (!(unnamed ? WriteUnnamed(directory, file) : WritePlain(directory, file))) {
                std::perror((outDir + "/" + file.first).c_str());
                failed = true;
            }
        });
    };
    std::vector<std::thread> workers;
    for (long t = 1; t < threads; ++t)
        workers.emplace_back(share, static_cast<std::size_t>(t));
    share(0);
    for (std::thread& worker : workers)
        worker.join();
    return failed ? 1 : 0;
}
