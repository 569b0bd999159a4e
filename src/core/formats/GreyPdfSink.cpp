// SPDX-License-Identifier: MIT
// cairo writes each object as "N 0 obj ... endobj", a stream's length as an object of its own
// right after it, and at the end one classic cross-reference table: the objects are rewritten as
// they come, and the table and startxref once they are all through.
#include "formats/GreyPdfSink.h"

#include "Exceptions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <zlib.h>

namespace tessarin {

namespace {

std::string_view Text(const std::vector<std::uint8_t>& bytes, std::size_t from = 0,
                      std::size_t to = std::string::npos) {
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return all.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool IsNumber(std::string_view token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

// The leading "N" of "N 0 obj".
std::optional<std::uint64_t> ObjectNumber(std::string_view text) {
    std::uint64_t number = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (i == 0 || text.substr(i, 6) != " 0 obj")
        return std::nullopt;
    return number;
}

// The content with every "v v v rg" and "v v v RG" (a grey in RGB) as "v g" and "v G".
// The content with every "v v v rg" and "v v v RG" (a grey in RGB) as "v g" and "v G"; text in
// strings, "(...)" and "<...>", is left as it is. `colour` is set when some "rg" or "RG" is not a
// grey.
std::string GreyOperators(std::string_view content, bool& colour) {
    std::string out;
    out.reserve(content.size());
    std::size_t copied = 0; // content before this is in `out`
    std::size_t floor = 0;  // operands start here at the earliest: after a string or an operator
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '(') { // a literal string: balanced parentheses, backslash escapes
            int depth = 0;
            for (; i < content.size(); ++i) {
                if (content[i] == '\\')
                    ++i;
                else if (content[i] == '(')
                    ++depth;
                else if (content[i] == ')' && --depth == 0)
                    break;
            }
            floor = i + 1;
            continue;
        }
        if (c == '<' && i + 1 < content.size() && content[i + 1] != '<') { // a hex string
            i = std::min(content.find('>', i), content.size());
            floor = i + 1;
            continue;
        }
        const bool fill = c == 'r' && i + 1 < content.size() && content[i + 1] == 'g';
        const bool stroke = c == 'R' && i + 1 < content.size() && content[i + 1] == 'G';
        if (!(fill || stroke) || i == 0 || !IsSpace(content[i - 1]) ||
            (i + 2 < content.size() && !IsSpace(content[i + 2])))
            continue;
        // The three tokens before it: a grey when they are one number thrice.
        std::string_view tokens[3];
        std::size_t at = i;
        bool numbers = true;
        for (int k = 2; k >= 0 && numbers; --k) {
            std::size_t end = at;
            while (end > floor && IsSpace(content[end - 1]))
                --end;
            std::size_t start = end;
            while (start > floor && !IsSpace(content[start - 1]))
                --start;
            tokens[k] = content.substr(start, end - start);
            numbers = IsNumber(tokens[k]);
            at = start;
        }
        floor = i + 2;
        if (!numbers)
            continue;
        if (tokens[0] != tokens[1] || tokens[1] != tokens[2]) {
            colour = true;
            continue;
        }
        const std::size_t first = static_cast<std::size_t>(tokens[0].data() - content.data());
        out.append(content.substr(copied, first - copied));
        out.append(tokens[0]);
        out.append(fill ? " g" : " G");
        copied = i + 2;
        ++i;
    }
    out.append(content.substr(copied));
    return out;
}

std::optional<std::string> Inflate(std::string_view data) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw EOutOfMemory();
    std::string out;
    char buffer[1 << 15];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// The fastest deflate: a page's drawing is mostly numbers, and the book's time a page is what
// counts; its streams come out about a quarter larger than cairo's own.
std::string Deflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_SPEED) != Z_OK)
        throw EOutOfMemory();
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

constexpr std::string_view StreamStart = "stream\n";
constexpr std::string_view StreamEnd = "\nendstream\nendobj\n";
constexpr std::string_view ObjectEnd = "endobj\n";
constexpr std::string_view Eof = "%%EOF\n";

// Whether a resource dictionary holds anything that makes its page transparent: an alpha below 1
// ("/ca 0.5"), a soft mask, or cairo's groups, patterns and shadings (kept, to be safe).
bool HasTransparency(std::string_view dictionary) {
    for (const std::string_view name : {"/SMask", "/XObject", "/Pattern", "/Shading"})
        if (dictionary.find(name) != std::string_view::npos)
            return true;
    for (const std::string_view alpha : {"/ca ", "/CA "})
        for (std::size_t at = dictionary.find(alpha); at != std::string_view::npos;
             at = dictionary.find(alpha, at + 1)) {
            std::size_t end = at + alpha.size();
            while (end < dictionary.size() && !IsSpace(dictionary[end]) && dictionary[end] != '/' &&
                   dictionary[end] != '>')
                ++end;
            const std::string_view value = dictionary.substr(at + alpha.size(), end - at - alpha.size());
            if (value != "1" && value != "1.0")
                return true;
        }
    return false;
}

// "   /Name [ a b c d ]\n" with the numbers written as cairo writes them.
std::string BoxLine(const char* name, double left, double bottom, double right, double top) {
    char line[160];
    std::snprintf(line, sizeof line, "   /%s [ %g %g %g %g ]\n", name, left, bottom, right, top);
    return line;
}

} // namespace

GreyPdfSink::GreyPdfSink(ByteSink& out, PdfPrintMarks marks) : FOut(out), FMarks(marks) {}

void GreyPdfSink::MarkForPrint(std::uint64_t number, std::string& object) {
    const std::size_t open = object.find("<<");
    if (open == std::string::npos)
        return;
    const std::string_view head = std::string_view(object).substr(open);
    if (head.starts_with("<< /Type /Catalog\n") && FMarks.FirstPageLabel != 1) {
        const std::size_t end = object.rfind(">>\nendobj");
        if (end != std::string::npos)
            object.insert(end, "   /PageLabels << /Nums [ 0 << /S /D /St " +
                                   std::to_string(FMarks.FirstPageLabel) + " >> ] >>\n");
        return;
    }
    if (!FMarks.Bleed)
        return;
    if (!head.starts_with("<< /Type /Page %") && !head.starts_with("<< /Type /Page\n")) {
        // A dictionary of resources, written before the pages that use it.
        if (object.find("stream\n") == std::string::npos && !HasTransparency(object))
            FOpaqueResources.insert(number);
        return;
    }
    double left = 0, bottom = 0, right = 0, top = 0;
    const std::size_t media = object.find("   /MediaBox [");
    if (media == std::string::npos || std::sscanf(object.c_str() + media, "   /MediaBox [ %lf %lf %lf %lf ]",
                                                  &left, &bottom, &right, &top) != 4)
        return;
    const std::size_t mediaEnd = object.find('\n', media) + 1;
    const double bleed = *FMarks.Bleed;
    object.insert(mediaEnd, BoxLine("BleedBox", left, bottom, right, top) +
                                BoxLine("TrimBox", left + bleed, bottom + bleed, right - bleed, top - bleed));
    const std::size_t resources = object.find("   /Resources ");
    unsigned long long resourcesNumber = 0;
    const std::size_t group = object.find("   /Group <<\n");
    if (group == std::string::npos || resources == std::string::npos ||
        std::sscanf(object.c_str() + resources, "   /Resources %llu 0 R", &resourcesNumber) != 1 ||
        !FOpaqueResources.contains(resourcesNumber))
        return;
    const std::size_t groupEnd = object.find("   >>\n", group);
    if (groupEnd != std::string::npos)
        object.erase(group, groupEnd + 6 - group);
}

void GreyPdfSink::Write(std::span<const std::uint8_t> bytes) {
    FPending.insert(FPending.end(), bytes.begin(), bytes.end());
    Drain();
}

void GreyPdfSink::Emit(std::vector<std::uint8_t> bytes) {
    FWritten += bytes.size();
    FOut.Write(bytes);
}

void GreyPdfSink::Drain() {
    for (;;) {
        const std::string_view text = Text(FPending);
        if (!FHeaderDone) {
            // The header: everything before the first object.
            const std::size_t object = text.find(" 0 obj");
            if (object == std::string_view::npos)
                return;
            std::size_t start = text.rfind('\n', object);
            start = start == std::string_view::npos ? 0 : start + 1;
            Emit({FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(start)});
            FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(start));
            FHeaderDone = true;
            continue;
        }
        if (text.empty())
            return;
        if (ObjectNumber(text)) {
            const std::size_t objectEnd = text.find(ObjectEnd);
            const std::size_t stream = text.find(StreamStart);
            std::size_t end = std::string_view::npos;
            if (stream != std::string_view::npos &&
                (objectEnd == std::string_view::npos || stream < objectEnd)) {
                const std::size_t streamEnd = text.find(StreamEnd, stream);
                if (streamEnd != std::string_view::npos)
                    end = streamEnd + StreamEnd.size();
            } else if (objectEnd != std::string_view::npos) {
                end = objectEnd + ObjectEnd.size();
            }
            if (end == std::string_view::npos)
                return; // the object's end has not come yet
            RewriteObject(end);
            continue;
        }
        if (text.substr(0, 5) == "xref\n") {
            if (text.find(Eof) == std::string_view::npos)
                return;
            RewriteTrailer();
            continue;
        }
        // Anything else (none that cairo writes) goes on as it is, a line at a time.
        const std::size_t line = text.find('\n');
        if (line == std::string_view::npos)
            return;
        Emit({FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(line + 1)});
        FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(line + 1));
    }
}

void GreyPdfSink::RewriteObject(std::size_t end) {
    const std::string_view object = Text(FPending, 0, end);
    const std::uint64_t number = *ObjectNumber(object);
    if (FOffset.size() <= number)
        FOffset.resize(number + 1, 0);
    FOffset[number] = FWritten; // never 0: the header comes first
    std::string rewritten(object);

    const std::size_t stream = object.find(StreamStart);
    if (stream != std::string_view::npos && object.find(ObjectEnd) > stream) {
        const std::string_view dictionary = object.substr(0, stream);
        // Only drawing: no images, no embedded fonts (their streams have /Length1 or a /Subtype).
        const bool drawing = dictionary.find("/FlateDecode") != std::string_view::npos &&
                             dictionary.find("/Length1") == std::string_view::npos &&
                             dictionary.find("/Image") == std::string_view::npos &&
                             dictionary.find("/Type1C") == std::string_view::npos &&
                             dictionary.find("/CIDFontType0C") == std::string_view::npos &&
                             dictionary.find("/OpenType") == std::string_view::npos;
        const std::size_t length = dictionary.find("/Length ");
        std::optional<std::uint64_t> lengthObject;
        if (length != std::string_view::npos) {
            std::uint64_t value = 0;
            std::size_t i = length + 8;
            for (; i < dictionary.size() && dictionary[i] >= '0' && dictionary[i] <= '9'; ++i)
                value = value * 10 + static_cast<std::uint64_t>(dictionary[i] - '0');
            if (dictionary.substr(i, 4) == " 0 R")
                lengthObject = value;
        }
        // The length must still be to come: cairo writes it after its stream.
        if (drawing && lengthObject && (*lengthObject >= FOffset.size() || FOffset[*lengthObject] == 0)) {
            const std::size_t dataStart = stream + StreamStart.size();
            const std::string_view data =
                object.substr(dataStart, object.size() - StreamEnd.size() - dataStart);
            if (const std::optional<std::string> content = Inflate(data)) {
                const std::string grey = GreyOperators(*content, FColour);
                if (grey != *content) {
                    const std::string packed = Deflate(grey);
                    FNewLength[*lengthObject] = packed.size();
                    rewritten = std::string(object.substr(0, dataStart)) + packed + std::string(StreamEnd);
                }
            }
        }
    } else if (const auto found = FNewLength.find(number); found != FNewLength.end()) {
        rewritten = std::to_string(number) + " 0 obj\n   " + std::to_string(found->second) + "\nendobj\n";
        FNewLength.erase(found);
    }
    // Transparency groups blend in grey too, until a colour has come (a page's contents come
    // before the page).
    if (!FColour)
        for (std::size_t at = rewritten.find("/CS /DeviceRGB"); at != std::string::npos;
             at = rewritten.find("/CS /DeviceRGB", at))
            rewritten.replace(at, 14, "/CS /DeviceGray");
    MarkForPrint(number, rewritten);
    FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(end));
    Emit(Bytes(rewritten));
}

void GreyPdfSink::RewriteTrailer() {
    const std::string_view text = Text(FPending);
    const std::size_t eof = text.find(Eof) + Eof.size();
    std::string trailer(text.substr(0, eof));
    const std::uint64_t xref = FWritten;
    // "xref\n0 N\n", then N entries of 20 bytes: "0000012345 00000 n \n".
    std::size_t at = 5;
    unsigned long long first = 0, count = 0;
    int used = 0;
    if (std::sscanf(trailer.c_str() + at, "%llu %llu%n", &first, &count, &used) == 2) {
        at = trailer.find('\n', at) + 1;
        for (unsigned long long i = 0; i < count && at + 20 <= trailer.size(); ++i, at += 20) {
            if (trailer[at + 17] != 'n')
                continue;
            if (first + i < FOffset.size() && FOffset[first + i] != 0) {
                char offset[24];
                std::snprintf(offset, sizeof offset, "%010llu",
                              static_cast<unsigned long long>(FOffset[first + i]));
                trailer.replace(at, 10, offset);
            }
        }
    }
    const std::size_t start = trailer.rfind("startxref\n");
    if (start != std::string::npos) {
        const std::size_t value = start + 10;
        trailer.replace(value, trailer.find('\n', value) - value, std::to_string(xref));
    }
    FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(eof));
    Emit(Bytes(trailer));
}

} // namespace tessarin
