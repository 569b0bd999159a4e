// SPDX-License-Identifier: MIT
#include "OutsideReaders.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace tessarin::test {

bool RunTool(const std::string& commandLine, std::string* out) {
    struct PipeCloser {
        int* Status;
        void operator()(std::FILE* pipe) const { *Status = pclose(pipe); }
    };
    int status = -1;
    {
        const std::unique_ptr<std::FILE, PipeCloser> pipe(popen(commandLine.c_str(), "r"),
                                                          PipeCloser{&status});
        if (!pipe)
            return false;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
            if (out != nullptr)
                out->append(buffer, n);
    }
    return status == 0;
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

DecodedPng RenderSvg(const std::string& path, const std::filesystem::path& scratch) {
    const std::filesystem::path rendered =
        scratch / (std::filesystem::path(path).stem().string() + "-svg.png");
    EXPECT_TRUE(RunTool("rsvg-convert --dpi-x 96 --dpi-y 96 -f png -o " + ShellQuoted(rendered.string()) +
                        " " + ShellQuoted(path)))
        << path;
    return DecodePngFile(rendered.string());
}

DecodedPng RenderPdfPage(const std::string& path, int page, const std::filesystem::path& scratch) {
    const std::filesystem::path stem =
        scratch / (std::filesystem::path(path).stem().string() + "-pdf" + std::to_string(page));
    const std::string number = std::to_string(page);
    EXPECT_TRUE(RunTool("pdftoppm -r 96 -png -singlefile -f " + number + " -l " + number + " " +
                        ShellQuoted(path) + " " + ShellQuoted(stem.string())))
        << path;
    return DecodePngFile(stem.string() + ".png");
}

} // namespace tessarin::test
