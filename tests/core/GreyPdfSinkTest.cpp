// SPDX-License-Identifier: MIT
// The grey rewrite of cairo's PDF output: a document of several pages with text, greys and black
// drawn by cairo, once straight and once through the sink, read back by poppler: the same pixels
// on every page, no complaint from poppler, no grey left in RGB in any content stream, and
// only the page with a colour blending in RGB.
#include "formats/GreyPdfSink.h"

#include "OutsideReaders.h"
#include "TempDir.h"
#include "files/ByteSink.h"
#include "formats/VectorMaze.h"

#include <cairo-pdf.h>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tessarin {
namespace {

// Draws three pages: grey and black lines, a grey fill, a coloured one, text.
void DrawPages(ByteSink& sink) {
    CairoSinkClosure closure{&sink, nullptr};
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(WriteCairoBytes, &closure, 300, 400);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2026-12-24T12:00:00");
    cairo_t* cr = cairo_create(surface);
    for (int page = 0; page < 3; ++page) {
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_set_line_width(cr, 6);
        for (int i = 0; i < 200; ++i) {
            cairo_move_to(cr, 10 + i, 20);
            cairo_line_to(cr, 10 + i, 120 + page * 10);
        }
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 20, 150, 100, 30);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
        cairo_rectangle(cr, 150, 150, 100, 30);
        cairo_fill(cr);
        if (page == 2) {
            cairo_set_source_rgb(cr, 0.2, 0.4, 0.6); // a colour stays a colour, and its page RGB
            cairo_rectangle(cr, 150, 200, 100, 30);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 14);
        cairo_move_to(cr, 20, 300);
        // Text that looks like a colour operator stays text.
        cairo_show_text(cr, ("Page " + std::to_string(page + 1) + " (0.5 0.5 0.5 rg here)").c_str());
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    CheckCairo(cairo_surface_status(surface), closure);
    cairo_surface_destroy(surface);
}

// Feeds what it is given to the sink behind in pieces of `piece` bytes.
class PieceSink final : public ByteSink {
public:
    PieceSink(ByteSink& out, std::size_t piece) : FOut(out), FPiece(piece) {}
    void Write(std::span<const std::uint8_t> bytes) override {
        for (std::size_t at = 0; at < bytes.size(); at += FPiece)
            FOut.Write(bytes.subspan(at, std::min(FPiece, bytes.size() - at)));
    }

private:
    ByteSink& FOut;
    std::size_t FPiece;
};

std::string Save(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

TEST(GreyPdfSinkTest, GreysBecomeDeviceGrayAndEveryPageLooksTheSame) {
    const test::TempDir dir;
    MemorySink straight;
    DrawPages(straight);
    std::vector<std::uint8_t> first; // the bytes do not depend on the pieces they come in
    for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{7}, std::size_t{1}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        MemorySink grey;
        {
            GreyPdfSink sink(grey);
            PieceSink pieces(sink, piece);
            DrawPages(pieces);
        }
        if (first.empty())
            first = grey.Bytes;
        EXPECT_TRUE(grey.Bytes == first) << "the same document whatever the pieces";
        const std::string before = Save(straight.Bytes, dir.Path() / "rgb.pdf");
        const std::string after = Save(grey.Bytes, dir.Path() / "grey.pdf");
        std::string complaints;
        EXPECT_TRUE(test::RunTool("pdfinfo " + test::ShellQuoted(after) + " 2>&1 >/dev/null", &complaints));
        EXPECT_EQ(complaints, "") << "poppler reads the cross-references as they are";
        for (int page = 1; page <= 3; ++page) {
            const test::DecodedPng a = test::RenderPdfPage(before, page, dir.Path());
            const test::DecodedPng b = test::RenderPdfPage(after, page, dir.Path());
            EXPECT_EQ(a.Grey, b.Grey) << "page " << page;
        }
        std::string text;
        EXPECT_TRUE(test::RunTool("pdftotext " + test::ShellQuoted(after) + " -", &text));
        EXPECT_NE(text.find("Page 3 (0.5 0.5 0.5 rg here)"), std::string::npos) << text;
        int greys = 0;
        for (const std::string& stream : test::InflatedStreams(grey.Bytes)) {
            EXPECT_FALSE(test::HasRgbGrey(stream));
            greys += stream.find("0.5 G") != std::string::npos;
        }
        EXPECT_EQ(greys, 3) << "each page's grey lines";
        const std::string document(grey.Bytes.begin(), grey.Bytes.end());
        const std::size_t rgb = document.find("/CS /DeviceRGB");
        EXPECT_NE(rgb, std::string::npos) << "the page with colour blends in RGB";
        EXPECT_EQ(document.find("/CS /DeviceRGB", rgb + 1), std::string::npos) << "the grey pages in grey";
    }
}

} // namespace
} // namespace tessarin
