// SPDX-License-Identifier: MIT
// Each page is drawn on cairo's PDF surface and shown as soon as it is full; cairo writes it out
// then, so only the page in progress and the document's table of objects stay in memory. Texts
// have sizes in points on paper, whatever the scale of the mazes: the places are what is left of
// a page once its heading, each maze's number and labels and the footer have their room.
#include "formats/MazeBook.h"

#include "Exceptions.h"
#include "formats/GreyPdfSink.h"
#include "formats/PageFaces.h"
#include "system/Processors.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cmath>
#include <string>
#include <vector>

namespace tessarin {

std::int64_t PuzzlePage(std::uint64_t index, int perPage) {
    return static_cast<std::int64_t>(index / static_cast<std::uint64_t>(perPage)) + 1;
}

std::int64_t AnswerPage(std::uint64_t index, std::uint64_t puzzles, int perPage, int answersPerPage) {
    const auto per = static_cast<std::uint64_t>(perPage);
    return static_cast<std::int64_t>((puzzles + per - 1) / per +
                                     index / static_cast<std::uint64_t>(answersPerPage)) +
           1;
}

std::int64_t BookLayout::PuzzlePageOf(std::uint64_t index) const {
    return PuzzlePage(index, PerPage) + FirstPage - 1;
}

std::int64_t BookLayout::AnswerPageOf(std::uint64_t index, std::uint64_t puzzles) const {
    const std::int64_t first = AnswerPage(0, puzzles, PerPage, KeysPerPage()) + FirstPage - 1;
    const std::int64_t blank = AnswersOnRight && first % 2 == 0 ? 1 : 0;
    return AnswerPage(index, puzzles, PerPage, KeysPerPage()) + FirstPage - 1 + blank;
}

BookWords PageWords(const std::function<std::string(const char*)>& translate) {
    const auto word = [&](const char* english) {
        return translate ? translate(english) : std::string(english);
    };
    BookWords words;
    // TRANSLATORS: before the line a child writes their name on, at the top of a worksheet.
    words.Name = word(N_("Name"));
    // TRANSLATORS: before the line the date is written on, beside the name's.
    words.Date = word(N_("Date"));
    // TRANSLATORS: the heading of the book's answer pages.
    words.Answers = word(N_("Answers"));
    // TRANSLATORS: over an answer key: the puzzle's number and the page it is on.
    words.KeyCaption = word(N_("Puzzle {1}, page {2}"));
    // TRANSLATORS: a puzzle's bookmark in the PDF's outline.
    words.OutlineItem = word(N_("Puzzle {1}"));
    // TRANSLATORS: a puzzle page's footer begins with its number.
    words.PageFooter = word(N_("page {1}"));
    // TRANSLATORS: an answer page's footer begins with its number.
    words.AnswersFooter = word(N_("answers · page {1}"));
    // TRANSLATORS: in a footer: the seed that makes the page's maze again.
    words.Seed = word(N_("seed {1}"));
    // TRANSLATORS: in a footer: each maze's number and seed ("1: 500, 2: 501").
    words.Seeds = word(N_("seeds {1}"));
    // TRANSLATORS: beside a maze's entrance, for children; short and in capitals where the script has them.
    words.Start = word(N_("START"));
    // TRANSLATORS: beside a maze's exit.
    words.Goal = word(N_("GOAL"));
    // TRANSLATORS: a puzzle's level, beside its number.
    words.Levels = {word(N_("easy")), word(N_("medium")), word(N_("hard"))};
    return words;
}

namespace {

// Sizes in points.
constexpr double HeadingSize = 16;
constexpr double SmallestText = 9; // no text of the page's own is smaller
constexpr double AnswersSize = 14; // "Answers" under the heading of an answer page
constexpr double InstructionSize = 11;
constexpr double NumberSize = 12; // a puzzle's number
constexpr double KeySize = 11;    // "Puzzle 3, page 3" over an answer key
constexpr double LabelSize = 9;   // START and GOAL, and the least they grow from
constexpr double FooterSize = 9;
constexpr double LineHeight = 1.25; // a line's height for its size
constexpr double NumberBand = 17;   // the number's line above each maze
constexpr double LabelBand = 12;    // START's line above the grid, GOAL's below it
constexpr double FooterHeight = 16; // the footer's line, up from the bottom margin
constexpr double HeaderGap = 10;    // under the heading's lines
constexpr double Gap = 14;          // between places on one page
constexpr double LowestFooter = 20; // the lowest footer line's baseline, up from the paper's edge
constexpr double LevelSize = 11;    // a puzzle's level beside its number

// A passage's width in picture units: a block grid's cell, or a thin grid's room.
double PassageUnits(WallStyle walls) {
    return walls == WallStyle::Block ? 8 : 16 - ThinWallWidth;
}

// The room across a page leaves the places, whichever side the gutter is on.
double ContentWidth(const BookLayout& layout) {
    return layout.Paper.Width - 2 * layout.Margin - layout.Gutter;
}

// The grid's box in picture units: the block grid's, which the thin grid stands centred in; or a
// grid of cells' outline. Width 0: no grid.
struct GridBox {
    double Width = 0;
    double Height = 0;
};
GridBox BoxOf(MazeShape shape) {
    return {8.0 * shape.Width, 8.0 * shape.Height};
}
GridBox BoxOf(const CellGrid& grid) {
    return {static_cast<double>(grid.PictureWidth() - 2 * CellOutlineLeft),
            static_cast<double>(grid.PictureHeight() - 2 * CellOutlineTop)};
}
GridBox BoxOf(const BookLayout& layout) {
    if (layout.Grid == GridKind::Square)
        return BoxOf(layout.Shape);
    return BoxOf(*MakeCellGrid(layout.Grid, layout.Rooms));
}

enum class Align { Left, Centre, Right };

struct TextLine {
    std::string Text;
    double Size = 0;
    Align Alignment = Align::Centre;
};

// The words of `text` between spaces.
std::vector<std::string> Words(const std::string& text, const std::string& separator = " ") {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(separator, at), text.size());
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end + separator.size();
    }
    return words;
}

// Texts measured and set in the page's faces on a cairo context.
class PageText {
public:
    PageText(cairo_t* cr, PageFaces& faces) : FCr(cr), FFaces(faces) {}

    double Width(const std::string& text, double size) {
        double width = 0;
        cairo_set_font_size(FCr, size);
        for (const PageFaces::Run& run : FFaces.Runs(text)) {
            cairo_set_font_face(FCr, run.Face);
            cairo_text_extents_t extents{};
            cairo_text_extents(FCr, run.Text.c_str(), &extents);
            width += extents.x_advance;
        }
        return width;
    }

    void Show(const std::string& text, double size, double x, double baseline, Align alignment) {
        if (text.empty())
            return;
        const double width = alignment == Align::Left ? 0 : Width(text, size);
        cairo_move_to(FCr,
                      alignment == Align::Left     ? x
                      : alignment == Align::Centre ? x - width / 2
                                                   : x - width,
                      baseline);
        cairo_set_font_size(FCr, size);
        for (const PageFaces::Run& run : FFaces.Runs(text)) {
            cairo_set_font_face(FCr, run.Face);
            cairo_show_text(FCr, run.Text.c_str());
        }
        cairo_new_path(FCr);
    }

    // `text` in lines of at most `width`: at `size`, or smaller down to `smallest` when that puts
    // it on one line, else at `smallest` broken between the pieces `separator` parts (between
    // characters where one piece alone is too wide).
    std::vector<TextLine> Fit(const std::string& text, double size, double smallest, double width,
                              Align alignment, const std::string& separator = " ") {
        if (text.empty())
            return {};
        const double whole = Width(text, size);
        if (whole <= width)
            return {{text, size, alignment}};
        if (whole * smallest / size <= width)
            return {{text, size * width / whole, alignment}};
        std::vector<TextLine> lines;
        std::string line;
        // At a break between pieces the separator's mark (the comma of ", ") ends the line.
        const std::string mark = separator.substr(0, separator.find_last_not_of(' ') + 1);
        const auto add = [&](const std::string& piece, const std::string& joint, const std::string& lineEnd) {
            if (line.empty() || Width(line + joint + piece, smallest) <= width) {
                line = line.empty() ? piece : line + joint + piece;
                return;
            }
            lines.push_back({line + lineEnd, smallest, alignment});
            line = piece;
        };
        for (const std::string& piece : Words(text, separator)) {
            if (Width(piece, smallest) <= width) {
                add(piece, separator, mark);
                continue;
            }
            // Character by character, UTF-8 sequences kept whole.
            std::string part;
            for (std::size_t i = 0; i < piece.size();) {
                std::size_t length = 1;
                while (i + length < piece.size() &&
                       (static_cast<unsigned char>(piece[i + length]) & 0xc0) == 0x80)
                    ++length;
                const std::string character = piece.substr(i, length);
                if (!part.empty() && Width(part + character, smallest) > width) {
                    add(part, separator, mark);
                    part.clear();
                }
                part += character;
                i += length;
            }
            add(part, separator, mark);
        }
        if (!line.empty())
            lines.push_back({line, smallest, alignment});
        return lines;
    }

private:
    cairo_t* FCr;
    PageFaces& FFaces;
};

double LinesHeight(const std::vector<TextLine>& lines) {
    double height = 0;
    for (const TextLine& line : lines)
        height += line.Size * LineHeight;
    return height;
}

// How the places of one kind of page stand: Columns x Rows of them under the heading.
struct PageFrame {
    std::vector<TextLine> Heading;
    bool NameLine = false;
    int PerPage = 1;
    int Columns = 1, Rows = 1;
    double LabelSize = tessarin::LabelSize; // START's and GOAL's, in points
    double LabelBand = tessarin::LabelBand; // START's line above the grid, GOAL's below it
    double Top = 0;                         // the places' top
    double PlaceWidth = 0, PlaceHeight = 0; // one place
};

// The room a place leaves its grid, across and down, in points.
double RoomWidth(const PageFrame& frame) {
    return frame.PlaceWidth;
}
double RoomHeight(const PageFrame& frame) {
    return frame.PlaceHeight - NumberBand - 2 * frame.LabelBand;
}

// The scale (points a picture unit) a grid whose box is `box` is drawn at in the frame's places.
double ScaleIn(const PageFrame& frame, GridBox box) {
    return std::min(RoomWidth(frame) / box.Width, RoomHeight(frame) / box.Height);
}

// Cuts the page's room under the heading into `columns` places across and enough rows for the
// frame's PerPage.
void CutPlaces(PageFrame& frame, const BookLayout& layout, int columns) {
    frame.Columns = columns;
    frame.Rows = (frame.PerPage + columns - 1) / columns;
    const double width = ContentWidth(layout);
    const double height = layout.Paper.Height - layout.Margin - FooterHeight - frame.Top;
    frame.PlaceWidth = (width - Gap * (frame.Columns - 1)) / frame.Columns;
    frame.PlaceHeight = (height - Gap * (frame.Rows - 1)) / frame.Rows;
}

// The columns that make a maze of `shape` largest; where two do as well, the one with fewer
// empty places, then the one with fewer columns. No shape (0 x 0): the largest places, the
// squarest where two are as large.
void ArrangePlaces(PageFrame& frame, const BookLayout& layout, GridBox box) {
    int best = 1;
    double bestSize = -1;
    int bestPlaces = 0;
    for (int columns = 1; columns <= frame.PerPage; ++columns) {
        CutPlaces(frame, layout, columns);
        const double size =
            box.Width > 0 ? ScaleIn(frame, box) : std::min(RoomWidth(frame), RoomHeight(frame));
        const int places = frame.Columns * frame.Rows;
        if (size > bestSize * (1 + 1e-9) || (size >= bestSize * (1 - 1e-9) && places < bestPlaces)) {
            best = columns;
            bestSize = size;
            bestPlaces = places;
        }
    }
    CutPlaces(frame, layout, best);
}

// Places for labels that grow with the passages: as large as a passage is wide (never below
// LabelSize), in bands that hold them, which leave the grid a little less room; a few rounds
// settle the two. `passage` (points), when known, is the passages' width; otherwise it follows
// from `box` in the places.
void ArrangeWithLabels(PageFrame& frame, const BookLayout& layout, GridBox box,
                       std::optional<double> passage) {
    if (layout.Labels == BookLabels::Classic) {
        ArrangePlaces(frame, layout, box);
        return;
    }
    const double units = PassageUnits(layout.Walls);
    const auto passageNow = [&] { return passage ? *passage : ScaleIn(frame, box) * units; };
    double size = LabelSize;
    for (int round = 0; round < 6; ++round) {
        frame.LabelBand = size + 3;
        ArrangePlaces(frame, layout, box);
        size = std::max(LabelSize, passageNow());
    }
    // The bands hold the last size but one; the labels take no more than the passages now have.
    frame.LabelSize = std::max(LabelSize, std::min(frame.LabelBand - 3, passageNow()));
}

// The places of `frame` under a heading `heading` points high. A page without any heading keeps
// the room a heading line would take, as it always has.
void PlaceUnder(PageFrame& frame, const BookLayout& layout, GridBox box, std::optional<double> passage,
                double heading) {
    frame.Top = layout.Margin + std::max(heading + HeaderGap, HeadingSize + HeaderGap);
    ArrangeWithLabels(frame, layout, box, passage);
}

bool HasRoom(const PageFrame& frame) {
    return RoomWidth(frame) >= 8 && RoomHeight(frame) >= 8;
}

// The heading of each kind of page and the places under it.
struct PageFrames {
    PageFrame Puzzles;
    PageFrame Answers;
    double TitleHeight = 0; // the title's lines, which head both kinds
};

PageFrames FramesFor(const BookLayout& layout, PageText& text, GridBox box,
                     std::optional<double> passage = std::nullopt) {
    const double width = ContentWidth(layout);
    const std::vector<TextLine> title =
        text.Fit(layout.Title, HeadingSize, SmallestText, width, Align::Centre);
    PageFrames frames;
    frames.TitleHeight = LinesHeight(title);
    frames.Puzzles.Heading = title;
    const std::vector<TextLine> instructions =
        text.Fit(layout.Instructions, InstructionSize, SmallestText, width, Align::Centre);
    frames.Puzzles.Heading.insert(frames.Puzzles.Heading.end(), instructions.begin(), instructions.end());
    frames.Puzzles.NameLine = layout.NameLine;
    frames.Answers.Heading = title;
    frames.Answers.Heading.push_back({layout.Words.Answers, AnswersSize, Align::Centre});
    frames.Puzzles.PerPage = layout.PerPage;
    frames.Answers.PerPage = layout.KeysPerPage();
    for (PageFrame* frame : {&frames.Puzzles, &frames.Answers}) {
        double heading =
            LinesHeight(frame->Heading) + (frame->NameLine ? InstructionSize * LineHeight * 1.5 : 0);
        PlaceUnder(*frame, layout, box, passage, heading);
    }
    // Keys as many a page as the puzzles stand as the puzzles do, so each is where its puzzle was.
    if (frames.Answers.PerPage == frames.Puzzles.PerPage)
        CutPlaces(frames.Answers, layout, frames.Puzzles.Columns);
    return frames;
}

// Raises the reason when a kind of page leaves a grid no room: the paper itself, where even a
// page with no heading would not hold its mazes; else the title, where the title alone takes too
// much of it; else the instructions (with the name line) under the title.
void CheckRoom(const PageFrames& frames, const BookLayout& layout, GridBox box,
               std::optional<double> passage) {
    for (const PageFrame* frame : {&frames.Puzzles, &frames.Answers}) {
        if (HasRoom(*frame))
            continue;
        const std::string perPage = std::to_string(frame->PerPage);
        PageFrame bare = *frame;
        PlaceUnder(bare, layout, box, passage, 0);
        if (!HasRoom(bare))
            throw Exception(Phrase{N_("the paper is too small for {1} mazes a page"), {perPage}});
        PageFrame titled = *frame;
        PlaceUnder(titled, layout, box, passage, frames.TitleHeight);
        if (!HasRoom(titled) || frame == &frames.Answers || layout.Instructions.empty())
            throw Exception(Phrase{
                N_("the title is too long: it leaves no room on the page for {1} mazes a page"), {perPage}});
        throw Exception(
            Phrase{N_("the instructions are too long: under the title they leave no room on the page for {1} "
                      "mazes a page"),
                   {perPage}});
    }
}

// `notUtf8` is the phrase for a text that is not UTF-8.
void CheckUtf8(const std::string& text, const char* notUtf8) {
    if (!IsUtf8(text))
        throw Exception(Phrase{notUtf8, {}});
}

void CheckLayout(const BookLayout& layout) {
    for (const int count : {layout.PerPage, layout.KeysPerPage()})
        if (count < 1 || count > MostPerPage)
            throw Exception(Phrase{N_("a page holds 1 to {1} mazes, not {2}"),
                                   {std::to_string(MostPerPage), std::to_string(count)}});
    CheckUtf8(layout.Title, N_("the title is not UTF-8 text"));
    CheckUtf8(layout.Instructions, N_("the instructions are not UTF-8 text"));
    if (layout.FirstPage < 1)
        throw Exception(Phrase{N_("the first page's number must be 1 or more, not {1}"),
                               {std::to_string(layout.FirstPage)}});
    if (ContentWidth(layout) < 8 || layout.Paper.Height - 2 * layout.Margin < 8 || layout.Margin < 0 ||
        layout.Gutter < 0 || layout.Bleed.value_or(0) < 0)
        throw Exception(Phrase{N_("the margins and the gutter leave no room on the paper"), {}});
}

// Measures texts on a surface of its own for the layout's frames, without a book.
PageFrames FramesWithoutBook(const BookLayout& layout, GridBox box, std::optional<double> passage);

// A black arrow pointing down, its tip at (x, tip), `length` long and `width` across its head.
void FillArrowDown(cairo_t* cr, double x, double tip, double length, double width) {
    const double head = std::min(length * 0.6, width * 0.9), shaft = width * 0.36;
    cairo_move_to(cr, x, tip);
    cairo_line_to(cr, x - width / 2, tip - head);
    cairo_line_to(cr, x - shaft / 2, tip - head);
    cairo_line_to(cr, x - shaft / 2, tip - length);
    cairo_line_to(cr, x + shaft / 2, tip - length);
    cairo_line_to(cr, x + shaft / 2, tip - head);
    cairo_line_to(cr, x + width / 2, tip - head);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Font options that keep measured and drawn text alike on every surface.
void PlainMetrics(cairo_t* cr) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

} // namespace

struct MazeBook::Impl {
    BookLayout Layout;
    const VectorLabelFace& Labels;
    // The mazes' walls go to cairo as stand-ins, every one, and come back real on their way out
    // (a page's mazes are held as a bit a cell until cairo writes the page): cairo's own work
    // for a page is then small, and the real paths' text is made on the sink's threads.
    StandInPaths StandIns;
    GreyPdfSink Grey; // between cairo and the sink: the greys in DeviceGray, the real paths
    CairoSinkClosure Closure;
    PageFaces Faces;
    cairo_surface_t* Surface = nullptr;
    cairo_t* Cr = nullptr;
    PageFrames Frames;
    int Used = 0; // places taken on the page in progress
    bool Answers = false;
    int AnswersOutline = 0; // the outline's "Answers" item, once made
    std::int64_t PagesBegun = 0;
    // Each maze on the page in progress: its number, seed and method.
    struct Placed {
        std::uint64_t Number = 0;
        std::uint64_t Seed = 0;
        std::string Method;
    };
    std::vector<Placed> OnPage;

    Impl(const BookLayout& layout, const VectorLabelFace& labels, ByteSink& sink)
        : Layout(layout), Labels(labels), StandIns(PathDialect::Pdf, layout.Paths == StandInUse::EveryPath),
          Grey(sink, PdfPrintMarks{layout.Bleed, layout.FirstPage}, &StandIns, true,
               layout.Threads > 0 ? layout.Threads : UsableProcessors()),
          Closure{&Grey, nullptr} {}

    // The number printed on the page in progress, and its margins: the gutter is inside, on the
    // left of an odd (right-hand) page and the right of an even one.
    std::int64_t PageNumber() const { return Layout.FirstPage + PagesBegun - 1; }
    double LeftMargin() const { return Layout.Margin + (PageNumber() % 2 == 1 ? Layout.Gutter : 0); }
    double RightMargin() const { return Layout.Margin + (PageNumber() % 2 == 0 ? Layout.Gutter : 0); }
    // The middle of the room between them.
    double Middle() const { return Layout.Paper.Width / 2 + (LeftMargin() - RightMargin()) / 2; }

    ~Impl() {
        if (Cr != nullptr)
            cairo_destroy(Cr);
        if (Surface != nullptr)
            cairo_surface_destroy(Surface);
    }

    const PageFrame& Frame() const { return Answers ? Frames.Answers : Frames.Puzzles; }

    void Check() const {
        CheckCairo(cairo_status(Cr), Closure);
        CheckCairo(cairo_surface_status(Surface), Closure);
    }

    void BeginPage() {
        ++PagesBegun;
        PageText text(Cr, Faces);
        cairo_set_source_rgb(Cr, 0, 0, 0);
        double baseline = Layout.Margin;
        for (const TextLine& line : Frame().Heading) {
            baseline += line.Size;
            text.Show(line.Text, line.Size, Middle(), baseline, line.Alignment);
            baseline += line.Size * (LineHeight - 1);
        }
        if (Frame().NameLine)
            ShowNameLine(text, baseline + InstructionSize * LineHeight * 1.2);
    }

    // "Name ______  Date ______" across the page's width: the rules are the text's own
    // underscores, drawn wide enough to write on.
    void ShowNameLine(PageText& text, double baseline) {
        const double width = ContentWidth(Layout);
        const std::vector<std::string> parts{Layout.Words.Name + " ", "______",
                                             "  " + Layout.Words.Date + " ", "______"};
        const double name = text.Width(parts[0], InstructionSize),
                     date = text.Width(parts[2], InstructionSize);
        const double rules = text.Width(parts[1], InstructionSize);
        // The name's rule takes two thirds of what the words leave, the date's one third.
        const double free = std::max(width - name - date, 2 * rules);
        double x = LeftMargin();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const bool rule = i % 2 == 1;
            const double stretch = rule ? (i == 1 ? free * 2 / 3 : free / 3) / rules : 1;
            cairo_save(Cr);
            cairo_translate(Cr, x, baseline);
            cairo_scale(Cr, stretch, 1);
            text.Show(parts[i], InstructionSize, 0, 0, Align::Left);
            cairo_restore(Cr);
            x += text.Width(parts[i], InstructionSize) * stretch;
        }
    }

    std::string FooterText() const {
        if (Layout.Footer == BookFooter::None)
            return {};
        const BookWords& words = Layout.Words;
        std::string footer = Phrase{nullptr, {std::to_string(PageNumber())}}.Filled(
            (Answers ? words.AnswersFooter : words.PageFooter).c_str());
        if (Layout.Footer == BookFooter::Page)
            return footer;
        // The page's methods, each once, in the order of its mazes.
        std::string methods;
        for (const Placed& maze : OnPage)
            if (!maze.Method.empty() &&
                (", " + methods + ", ").find(", " + maze.Method + ", ") == std::string::npos)
                methods += (methods.empty() ? "" : ", ") + maze.Method;
        if (!methods.empty())
            footer += " \u00b7 " + methods;
        if (!Layout.Seeds)
            return footer;
        // Each seed by its maze's number when a page holds several.
        const bool several = Frame().PerPage > 1;
        std::string seeds;
        for (std::size_t i = 0; i < OnPage.size(); ++i) {
            if (several)
                seeds += (i > 0 ? ", " : "") + std::to_string(OnPage[i].Number) + ": ";
            seeds += std::to_string(OnPage[i].Seed);
        }
        return footer + " \u00b7 " +
               Phrase{nullptr, {seeds}}.Filled((several ? words.Seeds : words.Seed).c_str());
    }

    void EndPage() {
        PageText text(Cr, Faces);
        // A footer too long for one line goes on below it, broken after its commas.
        const std::vector<TextLine> lines =
            text.Fit(FooterText(), FooterSize, FooterSize, ContentWidth(Layout), Align::Centre, ", ");
        const double step = FooterSize * LineHeight;
        double baseline = Layout.Paper.Height - Layout.Margin;
        const double lowest = Layout.Paper.Height - LowestFooter;
        if (lines.size() > 1)
            baseline = std::min(baseline, lowest - step * static_cast<double>(lines.size() - 1));
        cairo_set_source_rgb(Cr, 0, 0, 0);
        for (const TextLine& line : lines) {
            text.Show(line.Text, line.Size, Middle(), baseline, line.Alignment);
            baseline += step;
        }
        cairo_show_page(Cr);
        Check();
        Used = 0;
        OnPage.clear();
    }

    // START above the entrance and GOAL below the exit, where `labels` puts them: as they have
    // always been, in the labels' face at 9 points (GoalInMiddle: as small as it must be to fit the
    // polar grid's centre cell), or in the page's faces at the frame's size, with arrows into the
    // entrance and out of the exit, or both. The grid's box is left, top, width, height (points)
    // in a place from placeLeft, placeWidth wide.
    void ShowLabels(PageText& text, const LabelPlaces& labels, double scale, double left, double top,
                    double width, double height, double placeLeft, double placeWidth) {
        const BookWords& words = Layout.Words;
        const auto across = [&](double middle, double textWidth, double otherwise) {
            if (middle < 0)
                return otherwise;
            return std::clamp(left + scale * middle - textWidth / 2, placeLeft,
                              placeLeft + placeWidth - textWidth);
        };
        const double goalBaseline = top + height + Frame().LabelSize + 1;
        if (Layout.Labels == BookLabels::Classic && words.Start == "START" && words.Goal == "GOAL") {
            cairo_set_font_face(Cr, Labels.Face());
            cairo_set_font_size(Cr, LabelSize);
            cairo_text_extents_t start{};
            cairo_text_extents(Cr, "START", &start);
            cairo_move_to(Cr, across(labels.Start, start.x_advance, left), top - 3);
            cairo_show_text(Cr, "START");
            cairo_text_extents_t goal{};
            cairo_text_extents(Cr, "GOAL", &goal);
            if (labels.GoalInMiddle) {
                // The centre cell is 32 units across, less its walls.
                const double size = std::min(LabelSize, LabelSize * 26 * scale / goal.x_advance);
                cairo_set_font_size(Cr, size);
                cairo_text_extents(Cr, "GOAL", &goal);
                cairo_move_to(Cr, left + (width - goal.x_advance) / 2, top + (height + size * 0.7) / 2);
            } else {
                cairo_move_to(Cr, across(labels.Goal, goal.x_advance, left + width - goal.x_advance),
                              goalBaseline);
            }
            cairo_show_text(Cr, "GOAL");
            cairo_new_path(Cr);
            return;
        }
        // As large as the frame's passages allow, and each word within half the grid's width.
        double size = Frame().LabelSize;
        for (const std::string* word : {&words.Start, &words.Goal})
            if (const double wide = text.Width(*word, size); wide > width * 0.45)
                size = std::max(LabelSize, size * width * 0.45 / wide);
        const bool arrows = Layout.Labels == BookLabels::Arrows || Layout.Labels == BookLabels::Both;
        const bool named = Layout.Labels != BookLabels::Arrows;
        const double startWidth = text.Width(words.Start, size), goalWidth = text.Width(words.Goal, size);
        double startLeft = across(labels.Start, startWidth, left);
        double goalLeft = across(labels.Goal, goalWidth, left + width - goalWidth);
        if (arrows) {
            // The arrows stand over the entrance and the exit, reaching into their openings; the
            // words beside them.
            const double wide = scale * labels.ArrowWidth, band = Frame().LabelBand - 2;
            const double inMiddle = left + scale * labels.ArrowIn, inTip = top + scale * labels.InTip;
            FillArrowDown(Cr, inMiddle, inTip, inTip - (top - band), wide);
            startLeft = inMiddle + wide / 2 + size * 0.3;
            if (labels.ArrowOut >= 0) {
                const double outMiddle = left + scale * labels.ArrowOut,
                             outTail = top + scale * labels.OutFrom;
                FillArrowDown(Cr, outMiddle, top + height + band, top + height + band - outTail, wide);
                goalLeft = outMiddle - wide / 2 - size * 0.3 - goalWidth;
            }
        }
        if (!named)
            return;
        text.Show(words.Start, size, startLeft, top - 3, Align::Left);
        if (labels.GoalInMiddle) {
            const double inCentre = std::min(size, size * 26 * scale / goalWidth);
            text.Show(words.Goal, inCentre, left + width / 2, top + (height + inCentre * 0.7) / 2,
                      Align::Centre);
        } else {
            text.Show(words.Goal, size, goalLeft, goalBaseline, Align::Left);
        }
    }

    // A bookmark to the page in progress, at `top` (points from the page's top); its id.
    int AddOutline(const std::string& name, int parent, double top) {
        const double bleed = Layout.Bleed.value_or(0);
        const std::string destination = "page=" + std::to_string(PagesBegun) + " pos=[" +
                                        std::to_string(LeftMargin() + bleed) + " " +
                                        std::to_string(std::max(top - NumberBand, 0.0) + bleed) + "]";
        return cairo_pdf_surface_add_outline(Surface, parent, name.c_str(), destination.c_str(),
                                             static_cast<cairo_pdf_outline_flags_t>(0));
    }
};

MazeBook::MazeBook(const BookLayout& layout, const VectorLabelFace& labels, ByteSink& sink)
    : FImpl(std::make_unique<Impl>(layout, labels, sink)) {
    Impl& book = *FImpl;
    CheckLayout(layout);
    const double bleed = layout.Bleed.value_or(0);
    book.Surface = cairo_pdf_surface_create_for_stream(
        WriteCairoBytes, &book.Closure, layout.Paper.Width + 2 * bleed, layout.Paper.Height + 2 * bleed);
    CheckCairo(cairo_surface_status(book.Surface), book.Closure);
    if (!layout.Created.empty())
        cairo_pdf_surface_set_metadata(book.Surface, CAIRO_PDF_METADATA_CREATE_DATE, layout.Created.c_str());
    if (!layout.Title.empty())
        cairo_pdf_surface_set_metadata(book.Surface, CAIRO_PDF_METADATA_TITLE, layout.Title.c_str());
    book.Cr = cairo_create(book.Surface);
    PlainMetrics(book.Cr);
    // Everything is drawn on the trim size, inside the bleed.
    if (bleed > 0)
        cairo_translate(book.Cr, bleed, bleed);
    book.Check();
    PageText text(book.Cr, book.Faces);
    book.Frames = FramesFor(layout, text, BoxOf(layout));
    CheckRoom(book.Frames, layout, BoxOf(layout), std::nullopt);
}

MazeBook::~MazeBook() = default;

namespace {

// The room in picture units a puzzle's place of `layout` has for a grid at `millimetres` a passage
// (`passage` units), its width and its height.
GridBox RoomForPassage(const BookLayout& layout, double passage, double millimetres) {
    CheckLayout(layout);
    const PageFrames frames = FramesWithoutBook(layout, {}, millimetres * PointsPerMillimetre);
    CheckRoom(frames, layout, {}, millimetres * PointsPerMillimetre);
    const double scale = millimetres * PointsPerMillimetre / passage; // points a unit, at least
    return {RoomWidth(frames.Puzzles) / scale, RoomHeight(frames.Puzzles) / scale};
}

PageFrames FramesWithoutBook(const BookLayout& layout, GridBox box, std::optional<double> passage) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PlainMetrics(cr);
    PageFaces faces;
    PageText text(cr, faces);
    const PageFrames frames = FramesFor(layout, text, box, passage);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return frames;
}

} // namespace

double MazeBook::PassageWidth(const BookLayout& layout) {
    CheckLayout(layout);
    const PageFrames frames = FramesWithoutBook(layout, BoxOf(layout), std::nullopt);
    return ScaleIn(frames.Puzzles, BoxOf(layout)) *
           PassageUnits(layout.Grid == GridKind::Square ? layout.Walls : WallStyle::Thin) /
           PointsPerMillimetre;
}

std::optional<GridRooms> MazeBook::RoomsForCorridor(const BookLayout& layout, GridKind grid,
                                                    double millimetres) {
    const GridBox room = RoomForPassage(layout, 16 - ThinWallWidth, millimetres);
    const bool polar = grid == GridKind::Polar;
    // The most rooms along one way (across: the first) whose box fits, the other way at its fewest.
    const auto most = [&](bool across) {
        const std::int32_t fewest = FewestRooms, largest = polar ? MostRings : MostRooms;
        const auto fits = [&](std::int32_t count) {
            const GridRooms rooms = polar    ? GridRooms{count, 1}
                                    : across ? GridRooms{count, FewestRooms}
                                             : GridRooms{FewestRooms, count};
            const GridBox box = BoxOf(*MakeCellGrid(grid, rooms));
            return box.Width <= room.Width && box.Height <= room.Height;
        };
        if (!fits(fewest))
            return std::int32_t{0};
        std::int32_t low = fewest, high = largest; // fits(low); the answer in low..high
        while (low < high) {
            const std::int32_t middle = low + (high - low + 1) / 2;
            if (fits(middle))
                low = middle;
            else
                high = middle - 1;
        }
        return low;
    };
    const GridRooms rooms = polar ? GridRooms{most(true), 1} : GridRooms{most(true), most(false)};
    if (!AreGridRooms(grid, rooms))
        return std::nullopt;
    return rooms;
}

std::optional<MazeShape> MazeBook::ShapeForCorridor(const BookLayout& layout, WallStyle walls,
                                                    double millimetres) {
    // A passage is a block grid's cell, or a thin grid's room, at the place's scale.
    const double passage = PassageUnits(walls);
    BookLayout drawn = layout;
    drawn.Walls = walls;
    const GridBox room = RoomForPassage(drawn, passage, millimetres);
    const auto cells = [&](double units) {
        const double most = std::floor(units / 8);
        const auto odd = static_cast<std::int32_t>(std::min<double>(most, MostCells + 1));
        return odd % 2 == 1 ? odd : odd - 1;
    };
    const MazeShape shape{cells(room.Width), cells(room.Height)};
    if (!IsMazeShape(shape))
        return std::nullopt;
    return shape;
}

void MazeBook::Add(const MazeDescription& maze, std::uint64_t number, std::uint64_t seed, int level,
                   const std::string& method) {
    const GridBox box = BoxOf(maze.Shape);
    // The arrows over the entrance's column and the exit's, into the frame's top row and out of
    // its bottom row.
    const CellSpan in = ColumnSpan(maze.Walls, 1), out = ColumnSpan(maze.Walls, maze.Shape.Width - 2);
    const CellSpan first = ColumnSpan(maze.Walls, 0), last = ColumnSpan(maze.Walls, maze.Shape.Height - 1);
    LabelPlaces labels;
    labels.ArrowIn = in.Start + in.Width / 2;
    labels.ArrowOut = out.Start + out.Width / 2;
    labels.ArrowWidth = std::max(in.Width, 8.0) * 0.8;
    labels.InTip = first.Start + first.Width * 0.9;
    labels.OutFrom = last.Start + last.Width * 0.1;
    StandInPaths* const standIns = FImpl->Layout.Paths == StandInUse::None ? nullptr : &FImpl->StandIns;
    Place(
        box.Width, box.Height, number, seed, level, method,
        [&maze, standIns](cairo_t* cr, double scale) {
            cairo_translate(cr, 0, -12 * scale);
            cairo_scale(cr, scale, scale);
            DrawVectorGrid(cr, maze, standIns);
        },
        labels);
}

void MazeBook::Add(const CellDescription& maze, std::uint64_t number, std::uint64_t seed, int level,
                   const std::string& method) {
    const GridBox box = BoxOf(maze.Grid());
    LabelPlaces labels;
    labels.Start = OpeningMiddle(maze.Grid(), maze.Maze->Entrance()).X - CellOutlineLeft;
    labels.Goal = OpeningMiddle(maze.Grid(), maze.Maze->Exit()).X - CellOutlineLeft;
    labels.GoalInMiddle = maze.Maze->Exit().Side < 0;
    // The arrows reach a little way into the outline's openings; none out of the polar centre.
    labels.ArrowIn = labels.Start;
    labels.ArrowOut = labels.GoalInMiddle ? -1 : labels.Goal;
    labels.ArrowWidth = 8;
    labels.InTip = 6;
    labels.OutFrom = box.Height - 6;
    Place(
        box.Width, box.Height, number, seed, level, method,
        [&maze](cairo_t* cr, double scale) {
            cairo_scale(cr, scale, scale);
            cairo_translate(cr, -CellOutlineLeft, -CellOutlineTop);
            DrawCellGrid(cr, maze);
        },
        labels);
}

void MazeBook::Place(double boxWidth, double boxHeight, std::uint64_t number, std::uint64_t seed, int level,
                     const std::string& method, const std::function<void(cairo_t*, double)>& drawGrid,
                     LabelPlaces labels) {
    const GridBox box{boxWidth, boxHeight};
    Impl& book = *FImpl;
    if (book.Used == book.Frame().PerPage)
        book.EndPage();
    if (book.Used == 0)
        book.BeginPage();
    const PageFrame& frame = book.Frame();

    // The place: filled along each row first.
    const int column = book.Used % frame.Columns, row = book.Used / frame.Columns;
    const double placeLeft = book.LeftMargin() + column * (frame.PlaceWidth + Gap);
    const double placeTop = frame.Top + row * (frame.PlaceHeight + Gap);

    // The grid as large as the place holds under its number and between its labels, centred.
    const double scale = ScaleIn(frame, box);
    const double gridWidth = scale * box.Width, gridHeight = scale * box.Height;
    const double gridLeft = placeLeft + (frame.PlaceWidth - gridWidth) / 2;
    const double gridTop = placeTop + NumberBand + frame.LabelBand + (RoomHeight(frame) - gridHeight) / 2;

    PageText text(book.Cr, book.Faces);
    cairo_set_source_rgb(book.Cr, 0, 0, 0);
    const double numberLine = gridTop - frame.LabelBand - 5;
    const BookWords& words = book.Layout.Words;
    const std::string caption =
        book.Answers
            ? Phrase{nullptr, {std::to_string(number), std::to_string(book.Layout.PuzzlePageOf(number - 1))}}
                  .Filled(words.KeyCaption.c_str())
            : std::to_string(number);
    const double captionSize = book.Answers ? KeySize : NumberSize;
    for (const TextLine& line : text.Fit(caption, captionSize, SmallestText, frame.PlaceWidth, Align::Left))
        text.Show(line.Text, line.Size, gridLeft, numberLine, Align::Left);
    if (!book.Answers && book.Layout.Levels != LevelMarks::None && level >= 1 && level <= 3) {
        std::string mark;
        for (int star = 0; star < level; ++star)
            mark += "\u2605";
        if (book.Layout.Levels == LevelMarks::Words)
            mark = words.Levels[static_cast<std::size_t>(level - 1)];
        text.Show(mark, LevelSize, gridLeft + gridWidth, numberLine, Align::Right);
    }
    // The words as they have always been come before the grid; arrows go over an answer's path.
    const bool classic = book.Layout.Labels == BookLabels::Classic;
    if (classic)
        book.ShowLabels(text, labels, scale, gridLeft, gridTop, gridWidth, gridHeight, placeLeft,
                        frame.PlaceWidth);

    cairo_save(book.Cr);
    cairo_translate(book.Cr, gridLeft, gridTop);
    drawGrid(book.Cr, scale);
    cairo_restore(book.Cr);
    if (!classic) {
        cairo_set_source_rgb(book.Cr, 0, 0, 0);
        book.ShowLabels(text, labels, scale, gridLeft, gridTop, gridWidth, gridHeight, placeLeft,
                        frame.PlaceWidth);
    }

    const std::string item = Phrase{nullptr, {std::to_string(number)}}.Filled(words.OutlineItem.c_str());
    if (!book.Answers)
        book.AddOutline(item, CAIRO_PDF_OUTLINE_ROOT, numberLine);
    else {
        if (book.AnswersOutline == 0)
            book.AnswersOutline = book.AddOutline(words.Answers, CAIRO_PDF_OUTLINE_ROOT, frame.Top);
        book.AddOutline(item, book.AnswersOutline, numberLine);
    }
    book.OnPage.push_back({number, seed, method.empty() ? book.Layout.Method : method});
    ++book.Used;
    book.Check();
}

void MazeBook::StartAnswers() {
    Impl& book = *FImpl;
    if (book.Used > 0)
        book.EndPage();
    // A blank page first where the next one would be a left-hand page.
    if (book.Layout.AnswersOnRight && book.PagesBegun > 0 && (book.PageNumber() + 1) % 2 == 0) {
        ++book.PagesBegun;
        cairo_show_page(book.Cr);
        book.Check();
    }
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
