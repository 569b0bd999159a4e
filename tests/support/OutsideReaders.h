// SPDX-License-Identifier: MIT
// The outside readers the tests read our files back with: librsvg's rsvg-convert and poppler's
// pdftoppm, pdfinfo and pdftotext, run as commands.
#pragma once

#include "PngFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessarin::test {

// Runs a shell command line; true when it exits with 0. Its standard output goes to `out`.
bool RunTool(const std::string& commandLine, std::string* out = nullptr);

// `text` quoted for the shell.
std::string ShellQuoted(const std::string& text);

// What pdfinfo says of a PDF file (its pages, page size, ...). Fails the current test when
// pdfinfo fails.
std::string PdfInfo(const std::string& path);

// An SVG rendered at 96 dpi by rsvg-convert, or one page (from 1) of a PDF by pdftoppm, through
// a PNG file in `scratch`, decoded with libpng. Fails the current test when the tool fails.
DecodedPng RenderSvg(const std::string& path, const std::filesystem::path& scratch);
DecodedPng RenderPdfPage(const std::string& path, int page, const std::filesystem::path& scratch);

// One word of a PDF page as `pdftotext -bbox` reads it: its box in points from the page's top left.
struct PdfWord {
    std::string Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;

    double Height() const { return YMax - YMin; }
};

struct PdfPageWords {
    double Width = 0, Height = 0; // the page, in points
    std::vector<PdfWord> Words;
};

// Every Flate stream of a PDF file's bytes, inflated (the drawing of its pages among them).
std::vector<std::string> InflatedStreams(const std::vector<std::uint8_t>& bytes);

// Whether a page's drawing gives a grey as RGB ("0.5 0.5 0.5 rg" or "RG") rather than DeviceGray.
bool HasRgbGrey(const std::string& drawing);

// The words of one page (from 1). Fails the current test when pdftotext fails.
PdfPageWords PdfWords(const std::string& path, int page);

} // namespace tessarin::test
