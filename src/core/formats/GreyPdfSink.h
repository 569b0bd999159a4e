// SPDX-License-Identifier: MIT
// A sink for cairo's PDF output that sets its greys in DeviceGray: cairo gives every colour as
// RGB ("0.5 0.5 0.5 rg"), which a printer may make of three toners; a grey as "0.5 g" takes the
// black one only. Each content stream is inflated, its grey colour operators rewritten and
// deflated again, and the lengths, the cross-reference table and startxref follow the new
// offsets. The same sink puts the real paths of the vector writers' stand-ins (PathStandIns.h) in
// their place, with or without the greys. A drawing's stream goes through as it comes (inflated,
// rewritten and deflated a piece at a time), other objects one at a time, so a long document
// and a page of huge mazes stream through.
#pragma once

#include "files/ByteSink.h"
#include "formats/PathStandIns.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessarin {

// What a document for print gets besides its greys.
struct PdfPrintMarks {
    // Set: every page's TrimBox lies this many points inside its MediaBox, which is its
    // BleedBox, and a page whose resources have nothing transparent (no alpha below 1, no soft
    // mask, no group or pattern of cairo's) loses the transparency group cairo gives every page.
    std::optional<double> Bleed;
    // The number the viewer's page labels start at (PageLabels): the first page's printed one.
    std::int64_t FirstPageLabel = 1;
};

class GreyPdfSink final : public ByteSink {
public:
    // Writes the rewritten document into `out`. Precondition: what comes is one PDF as cairo
    // writes it (objects "N 0 obj" ... "endobj" one after another, a classic xref table).
    // With `standIns`, each stroke's stand-in gives way to its real path; `grey` false leaves
    // the colours as they are (then a stream holding no stand-in goes on unchanged).
    explicit GreyPdfSink(ByteSink& out, PdfPrintMarks marks = {}, StandInPaths* standIns = nullptr,
                         bool grey = true);
    ~GreyPdfSink() override;

    // Passes on what `out` raises.
    void Write(std::span<const std::uint8_t> bytes) override;

private:
    struct Stream;
    void Drain();
    void Emit(std::vector<std::uint8_t> bytes);
    void RewriteObject(std::size_t end);
    void RewriteTrailer();
    bool BeginStream(std::uint64_t number, std::size_t dataStart, std::uint64_t lengthObject);
    bool ContinueStream();
    void Feed(std::span<const std::uint8_t> data);
    void SearchStandIns(bool final);
    void Rewrite(std::string_view text);
    void DeflateText(std::string_view text);
    void Decide(int level);
    void Compress(std::string_view text, int flush);
    void Pass();
    void FinishStream();
    void MarkForPrint(std::uint64_t number, std::string& object);

    ByteSink& FOut;
    PdfPrintMarks FMarks;
    std::set<std::uint64_t> FOpaqueResources; // resource dictionaries with nothing transparent
    StandInPaths* FStandIns;
    bool FGrey;
    std::unique_ptr<Stream> FStream;    // the drawing's stream coming through
    std::vector<std::uint8_t> FPending; // bytes not yet passed on
    std::uint64_t FWritten = 0;         // bytes passed on
    std::vector<std::uint64_t> FOffset; // each object's new offset, by its number (0: none yet)
    std::map<std::uint64_t, std::uint64_t> FNewLength; // a length object's new value, until it is written
    bool FHeaderDone = false;
    bool FColour = false; // some colour that is not a grey has come
};

} // namespace tessarin
