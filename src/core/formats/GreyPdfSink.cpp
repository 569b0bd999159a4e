// SPDX-License-Identifier: MIT
// cairo writes each object as "N 0 obj ... endobj", a stream's length as an object of its own
// right after it, and at the end one classic cross-reference table: the objects are rewritten as
// they come, and the table and startxref once they are all through.
#include "formats/GreyPdfSink.h"

#include "Exceptions.h"
#include "formats/TaskThreads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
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

// Rewrites every "v v v rg" and "v v v RG" (a grey in RGB) as "v g" and "v G", a piece at a time,
// with the same result however the content is cut: text in strings, "(...)" and "<...>", is left
// as it is, and what may still be rewritten (the last three tokens, an unfinished string or
// operator) is held back. `colour` is set when some "rg" or "RG" is not a grey.
class GreyStream {
public:
    GreyStream(bool& colour, std::function<void(std::string_view)> out)
        : FColour(colour), FOut(std::move(out)) {}

    void Write(std::string_view text) {
        FText.append(text);
        Process(false);
    }
    void Finish() { Process(true); }
    // Some grey has been rewritten.
    bool Changed() const { return FChanged; }

private:
    void Process(bool final) {
        const std::string_view content = FText;
        std::size_t i = FNext;
        for (; i < content.size(); ++i) {
            const char c = content[i];
            if (c == '(') {
                std::size_t j = i;
                int depth = 0;
                for (; j < content.size(); ++j) {
                    if (content[j] == '\\')
                        ++j;
                    else if (content[j] == '(')
                        ++depth;
                    else if (content[j] == ')' && --depth == 0)
                        break;
                }
                if (j >= content.size() && !final)
                    break; // the string goes on
                i = j;
                FFloor = i + 1;
                continue;
            }
            if (c == '<') {
                if (i + 1 >= content.size() && !final)
                    break;
                if (i + 1 < content.size() && content[i + 1] != '<') {
                    const std::size_t close = content.find('>', i);
                    if (close == std::string_view::npos && !final)
                        break;
                    i = std::min(close, content.size());
                    FFloor = i + 1;
                    continue;
                }
            }
            if ((c == 'r' || c == 'R') && !final && i + 2 >= content.size())
                break; // "rg" and what follows it are still to come
            const bool fill = c == 'r' && i + 1 < content.size() && content[i + 1] == 'g';
            const bool stroke = c == 'R' && i + 1 < content.size() && content[i + 1] == 'G';
            if (!(fill || stroke) || i == 0 || !IsSpace(content[i - 1]) ||
                (i + 2 < content.size() && !IsSpace(content[i + 2])))
                continue;
            std::string_view tokens[3];
            std::size_t at = i;
            bool numbers = true;
            for (int k = 2; k >= 0 && numbers; --k) {
                std::size_t end = at;
                while (end > FFloor && IsSpace(content[end - 1]))
                    --end;
                std::size_t start = end;
                while (start > FFloor && !IsSpace(content[start - 1]))
                    --start;
                tokens[k] = content.substr(start, end - start);
                numbers = IsNumber(tokens[k]);
                at = start;
            }
            FFloor = i + 2;
            if (!numbers)
                continue;
            if (tokens[0] != tokens[1] || tokens[1] != tokens[2]) {
                FColour = true;
                continue;
            }
            const std::size_t first = static_cast<std::size_t>(tokens[0].data() - content.data());
            Out(content.substr(FCopied, first - FCopied));
            Out(tokens[0]);
            Out(fill ? " g" : " G");
            FChanged = true;
            FCopied = i + 2;
            ++i;
        }
        FNext = i;
        if (final) {
            Out(content.substr(std::min(FCopied, content.size())));
            FText.clear();
            FNext = FCopied = FFloor = 0;
            return;
        }
        // What a later operator may still take as its operands: the three tokens before the next
        // character to read (or less, after a string or an operator), and the character before.
        std::size_t keep = FNext;
        for (int k = 0; k < 3; ++k) {
            while (keep > FFloor && IsSpace(content[keep - 1]))
                --keep;
            while (keep > FFloor && !IsSpace(content[keep - 1]))
                --keep;
        }
        if (keep > FCopied) {
            Out(content.substr(FCopied, keep - FCopied));
            FCopied = keep;
        }
        const std::size_t drop = std::min(FCopied, keep > 0 ? keep - 1 : 0);
        if (drop >= (1u << 16)) {
            FText.erase(0, drop);
            FNext -= drop;
            FCopied -= drop;
            FFloor = FFloor > drop ? FFloor - drop : 0;
        }
    }

    void Out(std::string_view text) {
        if (!text.empty())
            FOut(text);
    }

    bool& FColour;
    std::function<void(std::string_view)> FOut;
    std::string FText;
    std::size_t FNext = 0;   // the next character to read
    std::size_t FCopied = 0; // what is before this has gone out
    std::size_t FFloor = 0;  // operands start here at the earliest
    bool FChanged = false;
};

// GreyStream's rewrite of a whole content at once.
std::string GreyOperators(std::string_view content, bool& colour) {
    std::string out;
    out.reserve(content.size());
    GreyStream stream(colour, [&out](std::string_view text) { out.append(text); });
    stream.Write(content);
    stream.Finish();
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

// The length object of a drawing's stream ("/Length N 0 R") from its dictionary; nullopt for any
// other stream (images, embedded fonts: their streams have /Length1 or a /Subtype) or a length
// given in place.
std::optional<std::uint64_t> DrawingLength(std::string_view dictionary) {
    const bool drawing = dictionary.find("/FlateDecode") != std::string_view::npos &&
                         dictionary.find("/Length1") == std::string_view::npos &&
                         dictionary.find("/Image") == std::string_view::npos &&
                         dictionary.find("/Type1C") == std::string_view::npos &&
                         dictionary.find("/CIDFontType0C") == std::string_view::npos &&
                         dictionary.find("/OpenType") == std::string_view::npos;
    const std::size_t length = dictionary.find("/Length ");
    if (!drawing || length == std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    std::size_t i = length + 8;
    for (; i < dictionary.size() && dictionary[i] >= '0' && dictionary[i] <= '9'; ++i)
        value = value * 10 + static_cast<std::uint64_t>(dictionary[i] - '0');
    if (dictionary.substr(i, 4) != " 0 R")
        return std::nullopt;
    return value;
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

// A drawing's stream on its way through: inflated as it comes, its stand-ins given their real
// paths, its greys rewritten, deflated again, out through `out`. Until something has changed,
// the stream as it came is kept (it goes on unchanged if nothing does) and what is deflated waits.
class GreyPdfSink::Stream {
public:
    using Output = std::function<void(std::vector<std::uint8_t>)>;

    // `head` is "N 0 obj ... stream\n"; without `standIns` no path is replaced.
    Stream(std::vector<std::uint8_t> head, StandInPaths* standIns, bool grey, Output out)
        : FHead(std::move(head)), FStandIns(standIns), FOut(std::move(out)) {
        if (inflateInit(&FInflater) != Z_OK)
            throw EOutOfMemory();
        if (grey)
            FGrey.emplace(FColour, [this](std::string_view text) { DeflateText(text); });
        else
            FLevelKnown = true; // cairo's own level, so the stream is as cairo would write it
    }
    ~Stream() {
        inflateEnd(&FInflater);
        if (FDeflating)
            deflateEnd(&FDeflater);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void Feed(std::span<const std::uint8_t> data);
    // The stream's data has all come: the rest goes out, and the stream's end. True when the
    // drawing changed; its data is then PackedSize() long.
    bool Finish();
    std::uint64_t PackedSize() const { return FPackedSize; }
    // Some colour that is not a grey was in it.
    bool Colour() const { return FColour; }

private:
    void SearchStandIns(bool final);
    void Rewrite(std::string_view text);
    void DeflateText(std::string_view text);
    void Decide(int level);
    void Compress(std::string_view text, int flush);
    void Pass();
    bool Changed() const { return FStandInWritten || (FGrey && FGrey->Changed()); }

    std::vector<std::uint8_t> FHead;
    StandInPaths* FStandIns;
    Output FOut;
    bool FColour = false;
    std::vector<std::uint8_t> FOriginal; // the stream as it came, until something changed
    z_stream FInflater{};
    bool FInflating = true; // false once it ended or failed
    bool FInflateFailed = false;
    std::string FInflated;           // text not yet searched for stand-ins
    std::optional<GreyStream> FGrey; // with the greys
    bool FStandInWritten = false;
    bool FLevelKnown = false;
    int FLevel = Z_DEFAULT_COMPRESSION; // the deflate level, once known
    std::string FUndecided;             // rewritten text while the level is not known
    z_stream FDeflater{};
    bool FDeflating = false;
    std::vector<std::uint8_t> FPacked; // deflated, not yet passed on
    std::uint64_t FPackedSize = 0;
    bool FPassing = false; // the head has gone on, and what is deflated goes on at once
};

void GreyPdfSink::Stream::Feed(std::span<const std::uint8_t> data) {
    if (!FPassing)
        FOriginal.insert(FOriginal.end(), data.begin(), data.end());
    if (!FInflating)
        return;
    z_stream& z = FInflater;
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    char buffer[1 << 15];
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        const int status = inflate(&z, Z_NO_FLUSH);
        FInflated.append(buffer, sizeof buffer - z.avail_out);
        if (status == Z_STREAM_END) {
            FInflating = false;
            break;
        }
        if (status != Z_OK && !(status == Z_BUF_ERROR && z.avail_in == 0)) {
            FInflating = false;
            FInflateFailed = true;
            break;
        }
        if (z.avail_in == 0 && z.avail_out != 0)
            break; // all of it inflated
    }
    if (FInflateFailed) {
        if (FPassing)
            throw std::logic_error("cairo wrote a damaged drawing"); // cannot happen
        return;
    }
    SearchStandIns(false);
}

void GreyPdfSink::Stream::SearchStandIns(bool final) {
    std::string& text = FInflated;
    if (FStandIns == nullptr) {
        Rewrite(text);
        text.clear();
        return;
    }
    for (;;) {
        const StandInSearch found = FindPdfStandIn(text, final);
        Rewrite(std::string_view(text).substr(0, found.Start));
        if (!found.Found) {
            text.erase(0, found.Start);
            return;
        }
        const std::string_view stroke = std::string_view(text).substr(found.Start, found.End - found.Start);
        const bool written = FStandIns->WriteFor(stroke, [&](std::string_view piece) {
            FStandInWritten = true;
            Rewrite(piece);
        });
        if (!written)
            Rewrite(std::string_view(text).substr(found.Start, found.End - found.Start));
        text.erase(0, found.End);
    }
}

void GreyPdfSink::Stream::Rewrite(std::string_view text) {
    if (text.empty())
        return;
    if (FGrey)
        FGrey->Write(text);
    else
        DeflateText(text);
}

void GreyPdfSink::Stream::DeflateText(std::string_view text) {
    if (!FLevelKnown && FGrey->Changed())
        Decide(Z_BEST_SPEED); // the greys' own level, as for every page they rewrite
    if (!FLevelKnown) {
        FUndecided.append(text);
        return;
    }
    if (!FDeflating)
        Decide(FLevel);
    Compress(text, Z_NO_FLUSH);
    if (!FPassing && Changed())
        Pass();
}

void GreyPdfSink::Stream::Decide(int level) {
    FLevelKnown = true;
    FLevel = level;
    if (deflateInit(&FDeflater, level) != Z_OK)
        throw EOutOfMemory();
    FDeflating = true;
    const std::string undecided = std::move(FUndecided);
    FUndecided.clear();
    Compress(undecided, Z_NO_FLUSH);
}

void GreyPdfSink::Stream::Compress(std::string_view text, int flush) {
    z_stream& z = FDeflater;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    std::uint8_t buffer[1 << 15];
    for (;;) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        const int status = deflate(&z, flush);
        const std::size_t produced = sizeof buffer - z.avail_out;
        FPackedSize += produced;
        if (FPassing)
            FOut({buffer, buffer + produced});
        else
            FPacked.insert(FPacked.end(), buffer, buffer + produced);
        if (status == Z_STREAM_END || (flush != Z_FINISH && z.avail_in == 0 && z.avail_out != 0))
            return;
        if (status != Z_OK && status != Z_BUF_ERROR)
            throw EOutOfMemory();
    }
}

// Something has changed: the head and what is deflated go on, and the rest as it comes.
void GreyPdfSink::Stream::Pass() {
    FPassing = true;
    FOriginal = {};
    FOut(std::move(FHead));
    FOut(std::move(FPacked));
    FPacked = {};
}

bool GreyPdfSink::Stream::Finish() {
    if (FInflating) { // the data ended before its deflate stream did
        FInflating = false;
        FInflateFailed = true;
    }
    if (!FInflateFailed) {
        SearchStandIns(true);
        if (FGrey)
            FGrey->Finish();
    }
    if (FInflateFailed || !Changed()) {
        if (FPassing)
            throw std::logic_error("cairo wrote a damaged drawing"); // cannot happen
        // As it came.
        FOut(std::move(FHead));
        FOut(std::move(FOriginal));
        FOut(Bytes(StreamEnd));
        return false;
    }
    if (!FLevelKnown) // the real paths but no grey: cairo's own level, as cairo would write it
        Decide(FGrey->Changed() ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION);
    else if (!FDeflating)
        Decide(FLevel);
    if (!FPassing)
        Pass();
    Compress({}, Z_FINISH);
    FOut(Bytes(StreamEnd));
    return true;
}

namespace {

// A drawing rewritten on a thread: the whole stream object, and what the sink needs of it.
struct Drawn {
    std::vector<std::uint8_t> Bytes;
    bool Changed = false;
    std::uint64_t PackedSize = 0;
    bool Colour = false;
};

enum WaitingKind { ObjectText, TrailerText, OtherText, Drawing };

} // namespace

// A drawing's stream gathered as it comes (small: its paths are stand-ins), for a thread.
struct GreyPdfSink::Job {
    std::uint64_t Number = 0;
    std::uint64_t LengthObject = 0;
    std::vector<std::uint8_t> Head;
    std::vector<std::uint8_t> Data;
    std::optional<StandInPaths> StandIns;
    std::uint64_t Cells = 0; // its stand-ins' grids, together
};

// What has come but waits to go on behind a drawing being rewritten on a thread.
struct GreyPdfSink::Waiting {
    struct Item {
        int Kind = OtherText;
        std::string Text; // ObjectText, TrailerText, OtherText
        std::uint64_t Number = 0, LengthObject = 0, Cells = 0;
        std::future<Drawn> Result; // Drawing
    };
    std::deque<Item> Items;
    std::size_t Drawings = 0;           // of the items
    std::uint64_t Cells = 0;            // the drawings' grids' cells
    std::optional<TaskThreads> Threads; // last: gone first, before what they work on
};

GreyPdfSink::GreyPdfSink(ByteSink& out, PdfPrintMarks marks, StandInPaths* standIns, bool grey,
                         unsigned threads)
    : FOut(out), FMarks(marks), FStandIns(standIns), FGrey(grey), FThreads(std::max(threads, 1u)),
      FWaiting(std::make_unique<Waiting>()) {}

GreyPdfSink::~GreyPdfSink() = default;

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

void GreyPdfSink::Queue(std::string text, int kind) {
    Waiting::Item item;
    item.Kind = kind;
    item.Text = std::move(text);
    FWaiting->Items.push_back(std::move(item));
    Flush(kind == TrailerText);
}

// What waits goes on, in order, as far as the drawings on threads are done: all of it with
// `all`, else at least enough that only a few drawings wait (a page's worth of memory each).
void GreyPdfSink::Flush(bool all) {
    Waiting& waiting = *FWaiting;
    // The drawings that may be on their way at once, and the cells their grids may hold.
    const std::size_t mostDrawings = FThreads + 1;
    constexpr std::uint64_t MostCells = std::uint64_t{1} << 24;
    while (!waiting.Items.empty()) {
        Waiting::Item& item = waiting.Items.front();
        if (item.Kind == Drawing) {
            const bool done = item.Result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            if (!done && !all && waiting.Drawings <= mostDrawings && waiting.Cells <= MostCells)
                return;
            Drawn drawn = item.Result.get();
            --waiting.Drawings;
            waiting.Cells -= item.Cells;
            if (FOffset.size() <= item.Number)
                FOffset.resize(item.Number + 1, 0);
            FOffset[item.Number] = FWritten;
            if (drawn.Changed)
                FNewLength[item.LengthObject] = drawn.PackedSize;
            FColour = FColour || drawn.Colour;
            Emit(std::move(drawn.Bytes));
        } else if (item.Kind == ObjectText) {
            RewriteObject(std::move(item.Text));
        } else if (item.Kind == TrailerText) {
            RewriteTrailer(std::move(item.Text));
        } else {
            Emit(Bytes(item.Text));
        }
        waiting.Items.pop_front();
    }
}

void GreyPdfSink::Drain() {
    for (;;) {
        if (FStream || FJob) {
            if (!ContinueStream())
                return;
            continue;
        }
        const std::string_view text = Text(FPending);
        const auto take = [this](std::size_t count) {
            std::string taken(Text(FPending, 0, count));
            FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(count));
            return taken;
        };
        if (!FHeaderDone) {
            // The header: everything before the first object.
            const std::size_t object = text.find(" 0 obj");
            if (object == std::string_view::npos)
                return;
            std::size_t start = text.rfind('\n', object);
            start = start == std::string_view::npos ? 0 : start + 1;
            Queue(take(start), OtherText);
            FHeaderDone = true;
            continue;
        }
        if (text.empty())
            return;
        if (const std::optional<std::uint64_t> number = ObjectNumber(text)) {
            const std::size_t objectEnd = text.find(ObjectEnd);
            const std::size_t stream = text.find(StreamStart);
            const auto seen = [this](std::uint64_t object) { return object < FSeen.size() && FSeen[object]; };
            // A drawing's stream goes through as it comes, once its dictionary is here.
            if (stream != std::string_view::npos &&
                (objectEnd == std::string_view::npos || stream < objectEnd)) {
                const std::string_view dictionary = text.substr(0, stream);
                const std::optional<std::uint64_t> lengthObject = DrawingLength(dictionary);
                if (lengthObject && !seen(*lengthObject) &&
                    !(FGrey && dictionary.find("/CS /DeviceRGB") != std::string_view::npos) &&
                    BeginStream(*number, stream + StreamStart.size(), *lengthObject))
                    continue;
            }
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
            if (FSeen.size() <= *number)
                FSeen.resize(*number + 1, false);
            FSeen[*number] = true;
            Queue(take(end), ObjectText);
            continue;
        }
        if (text.substr(0, 5) == "xref\n") {
            const std::size_t eof = text.find(Eof);
            if (eof == std::string_view::npos)
                return;
            Queue(take(eof + Eof.size()), TrailerText);
            continue;
        }
        // Anything else (none that cairo writes) goes on as it is, a line at a time.
        const std::size_t line = text.find('\n');
        if (line == std::string_view::npos)
            return;
        Queue(take(line + 1), OtherText);
    }
}

bool GreyPdfSink::BeginStream(std::uint64_t number, std::size_t dataStart, std::uint64_t lengthObject) {
    if (FStandIns == nullptr && !FGrey)
        return false;
    std::vector<std::uint8_t> head(FPending.begin(),
                                   FPending.begin() + static_cast<std::ptrdiff_t>(dataStart));
    FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(dataStart));
    if (FSeen.size() <= number)
        FSeen.resize(number + 1, false);
    FSeen[number] = true;
    if (FThreads > 1 && (FStandIns == nullptr || FStandIns->AllSmall())) {
        // Gathered whole, rewritten on a thread.
        FJob = std::make_unique<Job>();
        FJob->Number = number;
        FJob->LengthObject = lengthObject;
        FJob->Head = std::move(head);
        if (FStandIns != nullptr) {
            FJob->StandIns.emplace(FStandIns->Take());
            FJob->Cells = FJob->StandIns->Cells();
        }
        return true;
    }
    // Through as it comes, after what waits: the head goes first, whichever way the stream goes.
    Flush(true);
    if (FOffset.size() <= number)
        FOffset.resize(number + 1, 0);
    FOffset[number] = FWritten;
    FStreamLength = lengthObject;
    FStream = std::make_unique<Stream>(std::move(head), FStandIns, FGrey,
                                       [this](std::vector<std::uint8_t> bytes) { Emit(std::move(bytes)); });
    return true;
}

// Feeds what has come of the stream's data; true once the stream has ended and gone on.
bool GreyPdfSink::ContinueStream() {
    const std::string_view text = Text(FPending);
    const std::size_t end = text.find(StreamEnd);
    // The end may be coming: its beginning is held back.
    const std::size_t data =
        end != std::string_view::npos ? end : text.size() - std::min(text.size(), StreamEnd.size() - 1);
    if (FStream)
        FStream->Feed({FPending.data(), data});
    else
        FJob->Data.insert(FJob->Data.end(), FPending.begin(),
                          FPending.begin() + static_cast<std::ptrdiff_t>(data));
    FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(data));
    if (end == std::string_view::npos)
        return false;
    FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(StreamEnd.size()));
    FinishStream();
    return true;
}

void GreyPdfSink::FinishStream() {
    if (FStream) {
        const bool changed = FStream->Finish();
        FColour = FColour || FStream->Colour();
        if (changed)
            FNewLength[FStreamLength] = FStream->PackedSize();
        FStream.reset();
        return;
    }
    Waiting& waiting = *FWaiting;
    if (!waiting.Threads)
        waiting.Threads.emplace(FThreads);
    Waiting::Item item;
    item.Kind = Drawing;
    item.Number = FJob->Number;
    item.LengthObject = FJob->LengthObject;
    item.Cells = FJob->Cells;
    auto task = std::make_shared<std::packaged_task<Drawn()>>(
        [job = std::shared_ptr<Job>(std::move(FJob)), grey = FGrey]() {
            Drawn drawn;
            StandInPaths* standIns = job->StandIns ? &*job->StandIns : nullptr;
            Stream stream(std::move(job->Head), standIns, grey, [&drawn](std::vector<std::uint8_t> bytes) {
                drawn.Bytes.insert(drawn.Bytes.end(), bytes.begin(), bytes.end());
            });
            stream.Feed(job->Data);
            job->Data = {};
            drawn.Changed = stream.Finish();
            drawn.PackedSize = stream.PackedSize();
            drawn.Colour = stream.Colour();
            if (standIns != nullptr && !standIns->Empty())
                throw std::logic_error("cairo left out a path that was drawn"); // cannot happen
            return drawn;
        });
    item.Result = task->get_future();
    ++waiting.Drawings;
    waiting.Cells += item.Cells;
    waiting.Items.push_back(std::move(item));
    waiting.Threads->Run([task] { (*task)(); });
    Flush(false);
}

void GreyPdfSink::RewriteObject(std::string text) {
    const std::string_view object = text;
    const std::uint64_t number = *ObjectNumber(object);
    if (FOffset.size() <= number)
        FOffset.resize(number + 1, 0);
    FOffset[number] = FWritten; // never 0: the header comes first
    std::string rewritten(object);

    const std::size_t stream = object.find(StreamStart);
    if (stream != std::string_view::npos && object.find(ObjectEnd) > stream) {
        const std::string_view dictionary = object.substr(0, stream);
        const std::optional<std::uint64_t> lengthObject = DrawingLength(dictionary);
        const bool drawing = FGrey && lengthObject.has_value();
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
    if (FGrey && !FColour)
        for (std::size_t at = rewritten.find("/CS /DeviceRGB"); at != std::string::npos;
             at = rewritten.find("/CS /DeviceRGB", at))
            rewritten.replace(at, 14, "/CS /DeviceGray");
    MarkForPrint(number, rewritten);
    Emit(Bytes(rewritten));
}

void GreyPdfSink::RewriteTrailer(std::string trailer) {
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
    Emit(Bytes(trailer));
}

} // namespace tessarin
