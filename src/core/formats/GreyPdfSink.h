// SPDX-License-Identifier: MIT
// A sink for cairo's PDF output that sets its greys in DeviceGray ("0.5 g" for cairo's
// "0.5 0.5 0.5 rg"), so a printer takes the black toner only, and puts the real paths of the
// vector writers' stand-ins (PathStandIns.h) in their place. A drawing's stream goes through a
// piece at a time, other objects one at a time, so a long document and a page of huge mazes
// stream through (doc/design.md, "Grey PDF").
#pragma once

#include "files/ByteSink.h"
#include "formats/PathStandIns.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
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
    // With `threads` above 1, a drawing whose stand-ins are all of small grids is rewritten on
    // one of that many threads of the sink's own while cairo goes on with the next page; what
    // comes after it waits for it and goes on in order, so the bytes are those of one thread.
    explicit GreyPdfSink(ByteSink& out, PdfPrintMarks marks = {}, StandInPaths* standIns = nullptr,
                         bool grey = true, unsigned threads = 1);
    ~GreyPdfSink() override;

    // Passes on what `out` raises (and what a drawing's rewrite on a thread raised).
    void Write(std::span<const std::uint8_t> bytes) override;

private:
    class Stream;
    struct Job;
    struct Waiting;
    void Drain();
    void Emit(std::vector<std::uint8_t> bytes);
    void Queue(std::string text, int kind);
    void Flush(bool all);
    void RewriteObject(std::string object);
    void RewriteTrailer(std::string trailer);
    bool BeginStream(std::uint64_t number, std::size_t dataStart, std::uint64_t lengthObject);
    bool ContinueStream();
    void FinishStream();
    void MarkForPrint(std::uint64_t number, std::string& object);

    ByteSink& FOut;
    PdfPrintMarks FMarks;
    std::set<std::uint64_t> FOpaqueResources; // resource dictionaries with nothing transparent
    StandInPaths* FStandIns;
    bool FGrey;
    unsigned FThreads;
    std::unique_ptr<Stream> FStream;    // the drawing's stream coming through
    std::uint64_t FStreamLength = 0;    // its length object
    std::unique_ptr<Job> FJob;          // or gathered, for a thread to rewrite
    std::unique_ptr<Waiting> FWaiting;  // what waits to go on in order, and the threads
    std::vector<std::uint8_t> FPending; // bytes not yet passed on
    std::uint64_t FWritten = 0;         // bytes passed on
    std::vector<std::uint64_t> FOffset; // each object's new offset, by its number (0: none yet)
    std::vector<bool> FSeen;            // the objects that have come, by number
    std::map<std::uint64_t, std::uint64_t> FNewLength; // a length object's new value, until it is written
    bool FHeaderDone = false;
    bool FColour = false; // some colour that is not a grey has come
};

} // namespace tessarin
