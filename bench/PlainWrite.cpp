// SPDX-License-Identifier: MIT
// The floor of bench/batch-throughput: writes finished files under their names with plain writes
// (open, write, close; no temporary, no claim), as the cheapest writer of the same files would.
// Reads its share of the files named in LIST (one path a line: the INDEXth of every PROCESSES)
// into memory first, then writes each into OUT-DIR under its own name.
//
//   tessarin_plain_write LIST INDEX PROCESSES OUT-DIR
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: tessarin_plain_write LIST INDEX PROCESSES OUT-DIR\n");
        return 2;
    }
    const long index = std::strtol(argv[2], nullptr, 10), processes = std::strtol(argv[3], nullptr, 10);
    const std::string outDir = argv[4];
    std::ifstream list(argv[1]);
    std::vector<std::pair<std::string, std::string>> files; // name, bytes
    std::string path;
    for (long line = 0; std::getline(list, path); ++line) {
        if (processes <= 0 || line % processes != index)
            continue;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "tessarin_plain_write: cannot read %s\n", path.c_str());
            return 1;
        }
        const std::size_t slash = path.rfind('/');
        files.emplace_back(slash == std::string::npos ? path : path.substr(slash + 1),
                           std::string(std::istreambuf_iterator<char>(in), {}));
    }
    for (const auto& [name, bytes] : files) {
        const std::string target = outDir + "/" + name;
        const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            close(fd) != 0) {
            std::perror(target.c_str());
            return 1;
        }
    }
    return 0;
}
