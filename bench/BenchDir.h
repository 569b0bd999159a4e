// SPDX-License-Identifier: MIT
// A directory of its own for a benchmark's files, removed at the end.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace tessarin {

class BenchDir {
public:
    BenchDir() {
        std::random_device device;
        do
            FPath = std::filesystem::temp_directory_path() / ("tessarin-bench-" + std::to_string(device()));
        while (!std::filesystem::create_directory(FPath));
    }
    ~BenchDir() {
        std::error_code error;
        std::filesystem::remove_all(FPath, error);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    std::string Str() const { return FPath.string(); }

private:
    std::filesystem::path FPath;
};

} // namespace tessarin
