// SPDX-License-Identifier: MIT
// Each page is drawn on cairo's PDF surface and shown as soon as it is full; cairo writes it out
// then, so only the page in progress and the document's table of objects stay in memory.
#include "formats/MazeBook.h"

#include "Exceptions.h"

#include <algorithm>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>
#include <string>

namespace tessarin {

const PaperRow* PaperNamed(std::string_view name) {
    const auto* row = std::find_if(Papers.begin(), Papers.end(),
                                   [name](const PaperRow& paper) { return paper.Name == name; });
    return row == Papers.end() ? nullptr : row;
}

bool IsMazesPerPage(int count) {
    return std::find(MazesPerPage.begin(), MazesPerPage.end(), count) != MazesPerPage.end();
}

std::int64_t PuzzlePage(std::uint64_t index, int perPage) {
    return static_cast<std::int64_t>(index / static_cast<std::uint64_t>(perPage)) + 1;
}

std::int64_t AnswerPage(std::uint64_t index, std::uint64_t puzzles, int perPage) {
    const auto per = static_cast<std::uint64_t>(perPage);
    return static_cast<std::int64_t>((puzzles + per - 1) / per + index / per) + 1;
}

namespace {

// Whether `text` is well-formed UTF-8: each character in its shortest form, none a surrogate
// (U+D800 to U+DFFF), none above U+10FFFF.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t character = 0, lowest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, character = lead & 0x1Fu, lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, character = lead & 0x0Fu, lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, character = lead & 0x07u, lowest = 0x10000;
        } else {
            return false; // a continuation byte, an overlong two-byte lead (C0, C1) or F5 to FF
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            character = character << 6 | (next & 0x3Fu);
        }
        if (character < lowest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The characters the pages' text uses besides the title.
constexpr std::string_view PageCharacters = "0123456789 :,\u00b7 pageseedanswr";

// A face that has every character of `text` and of the pages' own words, sans-serif where it
// can be: fontconfig weighs the characters a face covers before its family.
cairo_font_face_t* TextFaceFor(const std::string& text) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* characters = FcCharSetCreate();
    if (pattern == nullptr || characters == nullptr) {
        if (pattern != nullptr)
            FcPatternDestroy(pattern);
        if (characters != nullptr)
            FcCharSetDestroy(characters);
        throw EOutOfMemory();
    }
    const std::string all = text + std::string(PageCharacters);
    const auto* bytes = reinterpret_cast<const FcChar8*>(all.data());
    int left = static_cast<int>(all.size());
    while (left > 0) {
        FcChar32 character = 0;
        const int length = FcUtf8ToUcs4(bytes, &character, left);
        if (length <= 0)
            break;
        FcCharSetAddChar(characters, character);
        bytes += length;
        left -= length;
    }
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    FcCharSetDestroy(characters);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        throw Exception("no font for the title \"" + text + "\"");
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        throw Exception("no font for the title \"" + text + "\"");
    }
    return face;
}

constexpr double HeadingSize = 16;   // points
constexpr double HeadingHeight = 26; // the heading's line, from the top margin
constexpr double NumberSize = 12;
constexpr double NumberHeight = 17; // the number's line above each maze
constexpr double FooterSize = 9;
constexpr double FooterHeight = 16; // the footer's line, up from the bottom margin
constexpr double Gap = 14;          // between mazes on one page

} // namespace

struct MazeBook::Impl {
    BookLayout Layout;
    const VectorLabelFace& Labels;
    CairoSinkClosure Closure;
    cairo_surface_t* Surface = nullptr;
    cairo_t* Cr = nullptr;
    cairo_font_face_t* TextFace = nullptr;
    int Columns = 1, Rows = 1;
    int Used = 0; // places taken on the page in progress
    bool Answers = false;
    std::int64_t PagesBegun = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> OnPage; // number and seed of each maze

    Impl(const BookLayout& layout, const VectorLabelFace& labels, ByteSink& sink)
        : Layout(layout), Labels(labels), Closure{&sink, nullptr} {}

    ~Impl() {
        if (Cr != nullptr)
            cairo_destroy(Cr);
        if (Surface != nullptr)
            cairo_surface_destroy(Surface);
        if (TextFace != nullptr)
            cairo_font_face_destroy(TextFace);
    }

    const PaperRow& Page() const { return PaperFor(Layout.PaperSize); }

    void Check() const {
        CheckCairo(cairo_status(Cr), Closure);
        CheckCairo(cairo_surface_status(Surface), Closure);
    }

    // `text` centred on x (or from x when not centred), its baseline at y, in at most `width`.
    void Text(const std::string& text, double size, double x, double y, double width, bool centred) {
        if (text.empty())
            return;
        cairo_set_font_face(Cr, TextFace);
        cairo_set_font_size(Cr, size);
        cairo_text_extents_t extents{};
        cairo_text_extents(Cr, text.c_str(), &extents);
        if (extents.x_advance > width) {
            cairo_set_font_size(Cr, size * width / extents.x_advance);
            cairo_text_extents(Cr, text.c_str(), &extents);
        }
        cairo_move_to(Cr, centred ? x - extents.x_advance / 2 : x, y);
        cairo_show_text(Cr, text.c_str());
        cairo_new_path(Cr);
    }

    void BeginPage() {
        ++PagesBegun;
        cairo_set_source_rgb(Cr, 0, 0, 0);
        Text(Layout.Title, HeadingSize, Page().Width / 2, BookMargin + HeadingSize,
             Page().Width - 2 * BookMargin, true);
    }

    void EndPage() {
        std::string footer = Answers ? "answers \u00b7 page " : "page ";
        footer += std::to_string(PagesBegun);
        if (!Layout.Method.empty())
            footer += " \u00b7 " + Layout.Method;
        // Each seed by its maze's number when a page holds several.
        const bool several = Layout.PerPage > 1;
        footer += several ? " \u00b7 seeds " : " \u00b7 seed ";
        for (std::size_t i = 0; i < OnPage.size(); ++i) {
            if (several)
                footer += (i > 0 ? ", " : "") + std::to_string(OnPage[i].first) + ": ";
            footer += std::to_string(OnPage[i].second);
        }
        cairo_set_source_rgb(Cr, 0, 0, 0);
        Text(footer, FooterSize, Page().Width / 2, Page().Height - BookMargin, Page().Width - 2 * BookMargin,
             true);
        cairo_show_page(Cr);
        Check();
        Used = 0;
        OnPage.clear();
    }
};

MazeBook::MazeBook(const BookLayout& layout, const VectorLabelFace& labels, ByteSink& sink)
    : FImpl(std::make_unique<Impl>(layout, labels, sink)) {
    Impl& book = *FImpl;
    if (!IsMazesPerPage(layout.PerPage))
        throw Exception("a page holds 1, 2, 4 or 6 mazes, not " + std::to_string(layout.PerPage));
    if (!IsUtf8(layout.Title))
        throw Exception("the title is not UTF-8 text");
    book.Columns = layout.PerPage >= 4 ? 2 : 1;
    book.Rows = layout.PerPage / book.Columns;
    book.TextFace = TextFaceFor(layout.Title + layout.Method);
    book.Surface = cairo_pdf_surface_create_for_stream(WriteCairoBytes, &book.Closure, book.Page().Width,
                                                       book.Page().Height);
    CheckCairo(cairo_surface_status(book.Surface), book.Closure);
    if (!layout.Created.empty())
        cairo_pdf_surface_set_metadata(book.Surface, CAIRO_PDF_METADATA_CREATE_DATE, layout.Created.c_str());
    if (!layout.Title.empty())
        cairo_pdf_surface_set_metadata(book.Surface, CAIRO_PDF_METADATA_TITLE, layout.Title.c_str());
    book.Cr = cairo_create(book.Surface);
    book.Check();
}

MazeBook::~MazeBook() = default;

void MazeBook::Add(const MazeDescription& maze, std::uint64_t number, std::uint64_t seed) {
    Impl& book = *FImpl;
    if (book.Used == book.Layout.PerPage)
        book.EndPage();
    if (book.Used == 0)
        book.BeginPage();
    const PaperRow& page = book.Page();

    // The place: the page inside its margins, below the heading and above the footer, cut into
    // Columns x Rows, filled along each row first.
    const double left = BookMargin, top = BookMargin + HeadingHeight;
    const double width = page.Width - 2 * BookMargin;
    const double height = page.Height - BookMargin - FooterHeight - top;
    const double placeWidth = (width - Gap * (book.Columns - 1)) / book.Columns;
    const double placeHeight = (height - Gap * (book.Rows - 1)) / book.Rows;
    const int column = book.Used % book.Columns, row = book.Used / book.Columns;
    const double placeLeft = left + column * (placeWidth + Gap);
    const double placeTop = top + row * (placeHeight + Gap);

    // The maze as large as the place holds under its number, centred.
    const double roomHeight = placeHeight - NumberHeight;
    const double scale =
        std::min(placeWidth / maze.Shape.PictureWidth(), roomHeight / maze.Shape.PictureHeight());
    const double mazeLeft = placeLeft + (placeWidth - scale * maze.Shape.PictureWidth()) / 2;
    const double mazeTop = placeTop + NumberHeight + (roomHeight - scale * maze.Shape.PictureHeight()) / 2;

    cairo_set_source_rgb(book.Cr, 0, 0, 0);
    book.Text(std::to_string(number), NumberSize, mazeLeft, mazeTop - 5, placeWidth, false);
    cairo_save(book.Cr);
    cairo_translate(book.Cr, mazeLeft, mazeTop);
    cairo_scale(book.Cr, scale, scale);
    DrawVectorMaze(book.Cr, maze, book.Labels);
    cairo_restore(book.Cr);
    book.OnPage.emplace_back(number, seed);
    ++book.Used;
    book.Check();
}

void MazeBook::StartAnswers() {
    Impl& book = *FImpl;
    if (book.Used > 0)
        book.EndPage();
    book.Answers = true;
}

void MazeBook::Finish() {
    Impl& book = *FImpl;
    if (book.Used > 0)
        book.EndPage();
    cairo_destroy(book.Cr);
    book.Cr = nullptr;
    cairo_surface_finish(book.Surface);
    CheckCairo(cairo_surface_status(book.Surface), book.Closure);
}

std::int64_t MazeBook::Pages() const {
    return FImpl->PagesBegun;
}

} // namespace tessarin
