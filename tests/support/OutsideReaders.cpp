// SPDX-License-Identifier: MIT
#include "OutsideReaders.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <utility>
#include <zlib.h>

namespace tessarin::test {

// Runs command-line tools on a finished file and turns their output into values a test can
// compare. RunTool is the base: the renderers have a tool write a PNG into the scratch directory
// and decode that, while PdfInfo and PdfWords capture standard output. Paths go through
// ShellQuoted, since each command line is interpreted by a shell. InflatedStreams and HasRgbGrey
// start no tool; they look at the PDF's own bytes and drawing operators. A failed tool is a
// non-fatal gtest failure, so the reading step after it still runs.
bool RunTool(const std::string& commandLine, std::string* out) {
    struct PipeCloser {
        int* Status;
        void operator()(std::FILE* pipe) const { *Status = pclose(pipe); }
    };
    // Written by the deleter when the pipe closes. The inner block below forces that to happen
    // before the status is tested.
    int status = -1;
    {
        const std::unique_ptr<std::FILE, PipeCloser> pipe(popen(commandLine.c_str(), "r"),
                                                          PipeCloser{&status});
        if (!pipe)
            return false;
        char buffer[4096];
        // The output is read to its end even when nobody wants it; otherwise a tool that prints a
        // lot could be stopped by a closed pipe and seem to fail.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
            if (out != nullptr)
                out->append(buffer, n);
    }
    return status == 0;
}

// Nothing is special to the shell inside single quotes except the quote itself, which is written
// by closing, adding an escaped quote and reopening: a'b becomes 'a'\''b'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

DecodedPng RenderSvg(const std::string& path, const std::filesystem::path& scratch) {
    // maze.svg becomes maze-svg.png, so it does not collide with the PDF renderings of the same
    // stem. Two inputs with one stem would share a file in the same scratch directory.
    const std::filesystem::path rendered =
        scratch / (std::filesystem::path(path).stem().string() + "-svg.png");
    EXPECT_TRUE(RunTool("rsvg-convert --dpi-x 96 --dpi-y 96 -f png -o " + ShellQuoted(rendered.string()) +
                        " " + ShellQuoted(path)))
        << path;
    return DecodePngFile(rendered.string());
}

DecodedPng RenderPdfPage(const std::string& path, int page, const std::filesystem::path& scratch) {
    // No extension here, because pdftoppm adds .png itself: page 2 of maze.pdf is asked for as
    // maze-pdf2 and read back as maze-pdf2.png.
    const std::filesystem::path stem =
        scratch / (std::filesystem::path(path).stem().string() + "-pdf" + std::to_string(page));
    const std::string number = std::to_string(page);
    EXPECT_TRUE(RunTool("pdftoppm -r 96 -png -singlefile -f " + number + " -l " + number + " " +
                        ShellQuoted(path) + " " + ShellQuoted(stem.string())))
        << path;
    return DecodePngFile(stem.string() + ".png");
}

namespace {

// The number of attribute `name` in one line of pdftotext's XHTML.
double Attribute(const std::string& line, const std::string& name) {
    // Skips the name plus the two characters =" to reach the number; stod then stops at the
    // closing quote. A missing attribute reads as 0.
    const std::size_t at = line.find(name + "=\"");
    return at == std::string::npos ? 0 : std::stod(line.substr(at + name.size() + 2));
}

// pdftotext writes &amp;, &lt;, &gt; and &quot; for those characters.
std::string Unescaped(std::string text) {
    // The ampersand must come last: &amp;lt; stands for the text &lt;, and decoding &amp; first
    // would turn it into a bare <.
    for (const auto& [entity, character] :
         {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""}, std::pair{"&amp;", "&"}})
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), character);
    return text;
}

} // namespace

std::vector<std::string> InflatedStreams(const std::vector<std::uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> streams;
    for (std::size_t at = text.find("stream\n"); at != std::string::npos;
         at = text.find("stream\n", at + 1)) {
        if (at > 0 && text[at - 1] == 'd')
            continue; // "endstream"
        // 7 is the length of "stream" and its newline.
        const std::size_t start = at + 7, end = text.find("\nendstream", start);
        if (end == std::string::npos)
            break;
        // zlib's one-call inflate, into room that grows until the stream fits.
        for (uLongf room = 1 << 16;; room *= 4) {
            // Room starts at 64 KiB and grows fourfold while zlib reports the buffer too small,
            // with a last try at 256 MiB. Any other error, as from a stream that is not Flate,
            // ends the tries and leaves that stream out without failing the test.
            std::string out(room, '\0');
            uLongf size = room;
            const int status = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                                          reinterpret_cast<const Bytef*>(text.data() + start), end - start);
            if (status == Z_OK)
                streams.push_back(out.substr(0, size));
            if (status != Z_BUF_ERROR || room > (1u << 26))
                break;
        }
    }
    return streams;
}

bool HasRgbGrey(const std::string& drawing) {
    std::istringstream words(drawing);
    std::vector<std::string> last;
    for (std::string word; words >> word;) {
        // Operands precede their operator in PDF, so the three latest words are the colour. They
        // are compared as text, and the digit test rejects equal words that are not plain numbers.
        // Black and white count too: "0 0 0 rg" is a match.
        if ((word == "rg" || word == "RG") && last.size() >= 3 &&
            last[last.size() - 1] == last[last.size() - 2] &&
            last[last.size() - 2] == last[last.size() - 3] &&
            last.back().find_first_not_of("0123456789.") == std::string::npos)
            return true;
        last.push_back(word);
    }
    return false;
}

std::string PdfInfo(const std::string& path) {
    std::string info;
    EXPECT_TRUE(RunTool("pdfinfo " + ShellQuoted(path), &info)) << path;
    return info;
}

PdfPageWords PdfWords(const std::string& path, int page) {
    std::string xhtml;
    const std::string number = std::to_string(page);
    // The final "-" sends the XHTML to standard output, where RunTool collects it.
    EXPECT_TRUE(
        RunTool("pdftotext -bbox -f " + number + " -l " + number + " " + ShellQuoted(path) + " -", &xhtml))
        << path;
    PdfPageWords words;
    std::istringstream lines(xhtml);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("<page ") != std::string::npos) {
            words.Width = Attribute(line, "width");
            words.Height = Attribute(line, "height");
        }
        const std::size_t open = line.find("<word ");
        if (open == std::string::npos)
            continue;
        // The text lies between the end of the opening tag and the closing one. Entities are
        // decoded only after the cut, so a decoded < cannot be mistaken for markup.
        const std::size_t textStart = line.find('>', open) + 1;
        const std::size_t textEnd = line.find("</word>", textStart);
        words.Words.push_back({Unescaped(line.substr(textStart, textEnd - textStart)),
                               Attribute(line, "xMin"), Attribute(line, "yMin"), Attribute(line, "xMax"),
                               Attribute(line, "yMax")});
    }
    return words;
}

} // namespace tessarin::test
