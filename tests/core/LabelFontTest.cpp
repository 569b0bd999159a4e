// SPDX-License-Identifier: MIT
#include "picture/LabelFont.h"

#include "Exceptions.h"
#include "TempDir.h"
#include "picture/Raster.h"
#include "system/Libraries.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tessarin {
namespace {

// The box around every pixel that is not white; Right and Bottom excluded. Empty when Count is 0.
struct InkBox {
    int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
    int Count = 0;
};

InkBox InkOf(const Raster& picture) {
    InkBox box;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Pixel(x, y) != White) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
                ++box.Count;
            }
    return box;
}

bool OnlyBlackAndWhite(const Raster& picture) {
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (const Rgb pixel = picture.Pixel(x, y); pixel != White && pixel != Black)
                return false;
    return true;
}

// The label faces: the one the program asks for (whatever stands in for it here) and the monospace
// face every machine that runs these tests has.
const char* const LabelFamilies[] = {"Terminal", "DejaVu Sans Mono"};

TEST(LabelFontPixelHeight, RoundsPointsTimesPixelsPerInchOverSeventyTwoHalvesAwayFromZero) {
    struct Case {
        int Points, PixelsPerInch, Expected;
    };
    const Case cases[] = {
        {7, 96, 9},   {7, 120, 12}, {7, 108, 11}, // 10.5
        {7, 72, 7},   {7, 144, 14}, {8, 96, 11},  // 10.67
        {10, 96, 13}, {1, 36, 1},                 // 0.5
        {1, 35, 0},   {7, 0, 0},    {-7, 108, -11}, {7, 192, 19}, {72, 1000, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelFont::PixelHeightFor(c.Points, c.PixelsPerInch), c.Expected)
            << c.Points << " points at " << c.PixelsPerInch << " pixels per inch";
}

TEST(LabelFontFind, TheLabelFontIsNinePixelsAtNinetySixAndTwelveAtOneHundredTwenty) {
    const LabelFont at96 = LabelFont::Find("Terminal", 7, 96);
    EXPECT_EQ(at96.PixelHeight(), 9);
    EXPECT_TRUE(std::filesystem::is_regular_file(at96.FontFile())) << at96.FontFile();
    EXPECT_GT(at96.TextWidth("GOAL"), 0);
    EXPECT_EQ(LabelFont::Find("Terminal", 7, 120).PixelHeight(), 12);
}

TEST(LabelFontFind, TakesAnInstalledFamily) {
    const LabelFont font = LabelFont::Find("DejaVu Sans Mono", 7, 96);
    EXPECT_EQ(std::filesystem::path(font.FontFile()).filename(), "DejaVuSansMono.ttf");
}

TEST(LabelFontFind, FallsBackToAMonospaceFaceForAFamilyNotInstalled) {
    const LabelFont font = LabelFont::Find("Tessarin No Such Face", 7, 96);
    EXPECT_EQ(font.PixelHeight(), 9);
    // Not whatever face fontconfig happens to like best: every character has the same advance.
    const int advance = font.TextWidth("M");
    EXPECT_GT(advance, 0);
    for (const char* text : {"i", "W", "l", "m", "."})
        EXPECT_EQ(font.TextWidth(text), advance) << text;
}

// A fontconfig set-up of the test's own, in force until the end of the scope: the system's, with
// `rules` applied before it, so they win over the system's own preferences.
class ScopedFontConfig {
public:
    explicit ScopedFontConfig(const std::string& rules) {
        Write(rules);
        if (const char* previous = std::getenv("FONTCONFIG_FILE"))
            FPrevious = previous;
        setenv("FONTCONFIG_FILE", (FDir.Path() / "fonts.conf").c_str(), 1);
    }
    // The set-up's file written again with other rules.
    void Write(const std::string& rules) const {
        std::ofstream(FDir.Path() / "fonts.conf")
            << "<?xml version=\"1.0\"?>\n"
               "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
               "<fontconfig>\n"
            << rules
            << "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
               "</fontconfig>\n";
    }
    ~ScopedFontConfig() {
        if (FPrevious.empty())
            unsetenv("FONTCONFIG_FILE");
        else
            setenv("FONTCONFIG_FILE", FPrevious.c_str(), 1);
    }
    ScopedFontConfig(const ScopedFontConfig&) = delete;
    ScopedFontConfig& operator=(const ScopedFontConfig&) = delete;

private:
    test::TempDir FDir;
    std::string FPrevious;
};

// What fontconfig's own fc-match says of `pattern` under the configuration in force: `format` is
// fc-match's, "%{family[0]}" or "%{file}".
std::string FcMatch(const std::string& format, const std::string& pattern) {
    const std::string command = "fc-match -f '" + format + "' '" + pattern + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string answer;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        answer += buffer;
    pclose(pipe);
    return answer;
}

const char* const PreferIpaGothicAsMonospace = "  <alias binding=\"strong\">\n"
                                               "    <family>monospace</family>\n"
                                               "    <prefer><family>IPAGothic</family></prefer>\n"
                                               "  </alias>\n";

// The same seed gives the same bytes on every machine: without the face asked for, the labels take
// DejaVu Sans Mono by name, not whichever monospace face this machine prefers.
TEST(LabelFontFind, WithoutTheFamilyTakesDejaVuSansMonoEvenWhereAnotherMonospaceFaceIsPreferred) {
    const ScopedFontConfig config(PreferIpaGothicAsMonospace);
    ASSERT_EQ(FcMatch("%{family[0]}", "monospace"), "IPAGothic") << "the test's set-up is not in force";
    const LabelFont font = LabelFont::Find("Tessarin No Such Face", 7, 96);
    EXPECT_EQ(std::filesystem::path(font.FontFile()).filename().string(), "DejaVuSansMono.ttf");
    EXPECT_EQ(font.PixelHeight(), 9);
}

TEST(LabelFontFind, WithoutDejaVuSansMonoTooTakesTheSystemsMonospaceFace) {
    const ScopedFontConfig config(
        std::string(PreferIpaGothicAsMonospace) +
        "  <selectfont><rejectfont>\n"
        "    <pattern><patelt name=\"family\"><string>DejaVu Sans Mono</string></patelt></pattern>\n"
        "  </rejectfont></selectfont>\n");
    ASSERT_NE(FcMatch("%{family[0]}", "DejaVu Sans Mono"), "DejaVu Sans Mono")
        << "the test's set-up is not in force";
    const LabelFont font = LabelFont::Find("Tessarin No Such Face", 7, 96);
    EXPECT_EQ(font.FontFile(), FcMatch("%{file}", "monospace"));
    EXPECT_EQ(font.PixelHeight(), 9);
}

const char* const RejectDejaVuSansMono =
    "  <selectfont><rejectfont>\n"
    "    <pattern><patelt name=\"family\"><string>DejaVu Sans Mono</string></patelt></pattern>\n"
    "  </rejectfont></selectfont>\n";

// Sets an environment variable (nullptr: removes it) until the end of the scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : FName(name) {
        if (const char* previous = std::getenv(name))
            FPrevious = previous;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (FPrevious)
            setenv(FName.c_str(), FPrevious->c_str(), 1);
        else
            unsetenv(FName.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string FName;
    std::optional<std::string> FPrevious;
};

// The file of the FreeType this process runs.
std::string FreeTypeFile() {
    return LibraryFile(SharedLibrary::FreeType);
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every capital, the labels, characters rendered on first use and one with no glyph, drawn.
const std::string DrawnText = "START GOAL ABCDEFGHIJKLMNOPQRSTUVWXYZ abc 019 ?\x01\xff";

Raster Drawn(const LabelFont& font, const std::string& text = DrawnText) {
    Raster picture(font.TextWidth(text) + 4, font.PixelHeight() + 6);
    font.TextOut(picture, 2, 3, text);
    return picture;
}

// A lookup keeps its face in the user's cache; the next one takes it from there, until something
// the lookup read changes: then fontconfig is asked again, so the face stays fontconfig's answer.
TEST(LabelFontCache, TheKeptFaceServesUntilTheConfigurationChanges) {
    const test::TempDir cache;
    const ScopedVariable cacheHome("XDG_CACHE_HOME", cache.Str().c_str());
    const ScopedFontConfig config("");
    const std::string looked = LabelFont::Find("Tessarin No Such Face", 7, 96).FontFile();
    ASSERT_EQ(std::filesystem::path(looked).filename().string(), "DejaVuSansMono.ttf");
    const std::filesystem::path entry = cache.Path() / "tessarin" / "label-faces" / "Tessarin_No_Such_Face-9";
    const std::string kept = ReadText(entry);
    ASSERT_NE(kept.find("face 0 " + looked + "\n"), std::string::npos) << kept;

    // The entry names another face: a lookup that takes it shows the cache is read.
    const std::string other = FcMatch("%{file}", "IPAGothic");
    ASSERT_FALSE(other.empty());
    std::string doctored = kept;
    doctored.replace(doctored.find(looked), looked.size(), other);
    std::ofstream(entry) << doctored;
    const LabelFont taken = LabelFont::Find("Tessarin No Such Face", 7, 96);
    EXPECT_EQ(taken.FontFile(), other);
    // The glyphs kept are the other face's, not its: that face draws as its file does.
    EXPECT_EQ(Drawn(taken), Drawn(LabelFont(other, 9)));
    EXPECT_EQ(LabelFont::Find("Tessarin No Such Face", 7, 120).FontFile(), looked)
        << "another size: its own entry";

    // The configuration file changes: looked up again, and the new answer kept.
    config.Write(RejectDejaVuSansMono);
    const std::string monospace = FcMatch("%{file}", "monospace");
    EXPECT_EQ(LabelFont::Find("Tessarin No Such Face", 7, 96).FontFile(), monospace);
    EXPECT_NE(ReadText(entry).find("face 0 " + monospace + "\n"), std::string::npos);
    EXPECT_EQ(LabelFont::Find("Tessarin No Such Face", 7, 96).FontFile(), monospace);

    // Another locale is another key.
    config.Write("");
    const ScopedVariable locale("LC_ALL", "ja_JP.UTF-8");
    std::ofstream(entry) << doctored;
    EXPECT_EQ(LabelFont::Find("Tessarin No Such Face", 7, 96).FontFile(), looked);
}

// The capitals are kept with the face, so a run that takes the face renders none of them: they
// draw as the face's file does, at each size, and serve until the file changes.
TEST(LabelFontCache, TheKeptGlyphsDrawAsTheFaceFileUntilItChanges) {
    const test::TempDir cache;
    const ScopedVariable cacheHome("XDG_CACHE_HOME", cache.Str().c_str());
    // A face file of the test's own, which it can change: a copy of DejaVu Sans Mono, the system's
    // own rejected.
    const test::TempDir fonts;
    const std::string system = FcMatch("%{file}", "DejaVu Sans Mono");
    ASSERT_EQ(std::filesystem::path(system).filename().string(), "DejaVuSansMono.ttf");
    const std::filesystem::path copy = fonts.Path() / "DejaVuSansMono.ttf";
    std::filesystem::copy_file(system, copy);
    const ScopedFontConfig config("  <dir>" + fonts.Str() +
                                  "</dir>\n"
                                  "  <selectfont><rejectfont><glob>" +
                                  system + "</glob></rejectfont></selectfont>\n");
    ASSERT_EQ(FcMatch("%{file}", "DejaVu Sans Mono"), copy.string()) << "the test's set-up is not in force";

    for (const int pixelsPerInch : {96, 120}) {
        const LabelFont looked = LabelFont::Find("DejaVu Sans Mono", 7, pixelsPerInch);
        ASSERT_EQ(looked.FontFile(), copy.string());
        const LabelFont kept = LabelFont::Find("DejaVu Sans Mono", 7, pixelsPerInch);
        const LabelFont rendered(copy.string(), looked.PixelHeight());
        EXPECT_EQ(kept.Baseline(), rendered.Baseline()) << pixelsPerInch;
        EXPECT_EQ(kept.TextWidth(DrawnText), rendered.TextWidth(DrawnText)) << pixelsPerInch;
        EXPECT_EQ(Drawn(kept), Drawn(rendered)) << pixelsPerInch;
        EXPECT_EQ(Drawn(looked), Drawn(rendered)) << pixelsPerInch;
    }

    // The entry's "A" made solid: a face taken from the entry draws it so, at that size only.
    const std::filesystem::path entry = cache.Path() / "tessarin" / "label-faces" / "DejaVu_Sans_Mono-9";
    std::string text = ReadText(entry);
    ASSERT_NE(text.find(FreeTypeFile()), std::string::npos) << "FreeType's file is not a dependency";
    const std::string::size_type a = text.find("\nglyph A ");
    ASSERT_NE(a, std::string::npos) << text;
    const std::string::size_type ink = text.rfind(' ', text.find('\n', a + 1));
    const std::string::size_type end = text.find('\n', ink);
    text.replace(ink + 1, end - ink - 1, std::string(end - ink - 1, '1'));
    std::ofstream(entry) << text;
    const LabelFont doctored = LabelFont::Find("DejaVu Sans Mono", 7, 96);
    EXPECT_NE(Drawn(doctored, "A"), Drawn(LabelFont(copy.string(), 9), "A"))
        << "the kept glyphs are not read";
    EXPECT_EQ(Drawn(doctored, "BC"), Drawn(LabelFont(copy.string(), 9), "BC"));
    EXPECT_EQ(Drawn(LabelFont::Find("DejaVu Sans Mono", 7, 120)), Drawn(LabelFont(copy.string(), 12)))
        << "another size: its own entry";

    // The face's file changes (the same bytes written over it, so only its times change): its
    // glyphs are rendered anew, and kept.
    const std::string bytes = ReadText(copy);
    const auto written = std::filesystem::last_write_time(copy);
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
    // Another modification time whatever the file system's clock steps.
    std::filesystem::last_write_time(copy, written - std::chrono::hours(1));
    EXPECT_EQ(Drawn(LabelFont::Find("DejaVu Sans Mono", 7, 96)), Drawn(LabelFont(copy.string(), 9)));
    EXPECT_EQ(ReadText(entry).find(std::string(end - ink - 1, '1')), std::string::npos);
    EXPECT_EQ(Drawn(LabelFont::Find("DejaVu Sans Mono", 7, 96)), Drawn(LabelFont(copy.string(), 9)));
}

// A cache that cannot be read or written never fails a lookup, nor changes its answer.
TEST(LabelFontCache, ACacheThatCannotBeUsedChangesNothing) {
    const test::TempDir dir;
    const std::string expected = LabelFont::Find("Terminal", 7, 96).FontFile();
    {
        const ScopedVariable cacheHome("XDG_CACHE_HOME", nullptr);
        const ScopedVariable home("HOME", nullptr);
        EXPECT_EQ(LabelFont::Find("Terminal", 7, 96).FontFile(), expected) << "no home";
    }
    std::ofstream(dir.Path() / "file") << "not a directory";
    const ScopedVariable cacheHome("XDG_CACHE_HOME", (dir.Path() / "file").c_str());
    EXPECT_EQ(LabelFont::Find("Terminal", 7, 96).FontFile(), expected) << "the cache's place is a file";

    // An entry cut short or of another program's making is looked up again and written anew.
    const ScopedVariable ownCache("XDG_CACHE_HOME", dir.Str().c_str());
    const std::filesystem::path entry = dir.Path() / "tessarin" / "label-faces" / "Terminal-9";
    EXPECT_EQ(LabelFont::Find("Terminal", 7, 96).FontFile(), expected);
    const std::string kept = ReadText(entry);
    for (const std::string& broken :
         {kept.substr(0, kept.size() / 2), kept.substr(0, kept.size() - 4), std::string("garbage\n")}) {
        std::ofstream(entry) << broken;
        EXPECT_EQ(LabelFont::Find("Terminal", 7, 96).FontFile(), expected) << broken.size();
        EXPECT_EQ(ReadText(entry), kept);
    }
}

TEST(LabelFontFind, RefusesASizeOfNoPixels) {
    try {
        LabelFont::Find("Terminal", 7, 5);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("Terminal"), std::string::npos) << e.Message();
    }
}

TEST(LabelFontFile, AFileThatIsNoFontRaisesExceptionNamingIt) {
    const test::TempDir dir;
    const std::string missing = (dir.Path() / "missing.ttf").string();
    const std::string notAFont = (dir.Path() / "notafont.ttf").string();
    std::ofstream(notAFont) << "this is not a font";
    for (const std::string& file : {missing, notAFont}) {
        try {
            LabelFont font(file, 9);
            FAIL() << "no exception for " << file;
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(file), std::string::npos) << e.Message();
        }
    }
}

TEST(LabelFontFile, MovesKeepTheFace) {
    LabelFont font = LabelFont::Find("Terminal", 7, 96);
    const std::string file = font.FontFile();
    LabelFont moved(std::move(font));
    EXPECT_EQ(moved.FontFile(), file);
    font = std::move(moved);
    EXPECT_EQ(font.PixelHeight(), 9);
}

// Glyphs other than the capitals are rendered on first use: threads drawing them first at the same
// time, and a font moved after that, draw what one thread draws alone.
TEST(LabelFontFile, GlyphsFirstDrawnFromSeveralThreadsAtOnceAreTheSame) {
    const std::string text = "abcdefghijklmnopqrstuvwxyz 0123456789 !?[]{}|~ START GOAL";
    const LabelFont alone = LabelFont::Find("Terminal", 7, 96);
    Raster expected(400, 20);
    alone.TextOut(expected, 1, 2, text);
    EXPECT_EQ(alone.TextWidth(text), LabelFont::Find("Terminal", 7, 96).TextWidth(text));

    LabelFont shared = LabelFont::Find("Terminal", 7, 96);
    std::vector<Raster> drawn(8, Raster(400, 20));
    std::vector<std::thread> threads;
    for (Raster& picture : drawn)
        threads.emplace_back([&shared, &picture, &text] { shared.TextOut(picture, 1, 2, text); });
    for (std::thread& thread : threads)
        thread.join();
    for (const Raster& picture : drawn)
        EXPECT_EQ(picture, expected);
    const LabelFont moved(std::move(shared));
    Raster again(400, 20);
    moved.TextOut(again, 1, 2, text);
    EXPECT_EQ(again, expected);
}

struct FaceCase {
    const char* Family;
    int PixelsPerInch;
};

std::ostream& operator<<(std::ostream& out, const FaceCase& c) {
    return out << c.Family << " at " << c.PixelsPerInch;
}

class LabelFontDrawing : public testing::TestWithParam<FaceCase> {
protected:
    LabelFont Font = LabelFont::Find(GetParam().Family, 7, GetParam().PixelsPerInch);
};

INSTANTIATE_TEST_SUITE_P(Faces, LabelFontDrawing,
                         testing::Values(FaceCase{"Terminal", 96}, FaceCase{"Terminal", 120},
                                         FaceCase{"DejaVu Sans Mono", 96}, FaceCase{"DejaVu Sans Mono", 144}),
                         [](const testing::TestParamInfo<FaceCase>& param) {
                             std::string name;
                             for (const char* c = param.param.Family; *c != '\0'; ++c)
                                 if (*c != ' ')
                                     name += *c;
                             return name + "At" + std::to_string(param.param.PixelsPerInch);
                         });

TEST_P(LabelFontDrawing, PaintsOnlyBlackInsideTheTextCellWithTheCapitalsFromRowY) {
    for (const char* text : {"START", "GOAL", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"}) {
        SCOPED_TRACE(text);
        Raster picture(400, 60);
        const int x = 10, y = 20;
        Font.TextOut(picture, x, y, text);
        EXPECT_TRUE(OnlyBlackAndWhite(picture));
        const InkBox ink = InkOf(picture);
        ASSERT_GT(ink.Count, 0);
        EXPECT_GE(ink.Left, x);
        EXPECT_LE(ink.Right, x + Font.TextWidth(text));
        EXPECT_EQ(ink.Top, y);
        EXPECT_LE(ink.Bottom, y + Font.PixelHeight());
    }
}

TEST_P(LabelFontDrawing, PaintsTheGlyphPixelsInTheColourAndLeavesEveryOtherPixelAsItWas) {
    Raster onWhite(80, 30);
    Font.TextOut(onWhite, 3, 4, "START");
    Raster patterned(80, 30);
    for (int y = 0; y < patterned.Height(); ++y)
        for (int x = 0; x < patterned.Width(); ++x)
            patterned.PutPixel(x, y,
                               {static_cast<std::uint8_t>(x * 3), static_cast<std::uint8_t>(y * 8), 200});
    const Raster background = patterned;
    const Rgb red{255, 0, 0};
    Font.TextOut(patterned, 3, 4, "START", red);
    for (int y = 0; y < patterned.Height(); ++y)
        for (int x = 0; x < patterned.Width(); ++x)
            ASSERT_EQ(patterned.Pixel(x, y), onWhite.Pixel(x, y) == Black ? red : background.Pixel(x, y))
                << "at " << x << ", " << y;
}

TEST_P(LabelFontDrawing, ClippingAtAnyEdgeLosesOnlyThePixelsOutside) {
    const int width = 48, height = 16, margin = 100;
    const std::string text = "GOAL";
    struct Position {
        int X, Y;
    };
    const Position positions[] = {
        {2, 1},                                   // wholly inside
        {-7, 2},      {3, -4},      {38, 3},      // past the left, the top, the right edge
        {4, 12},      {-9, -5},     {40, 12},     // past the bottom edge, two corners
        {-60, 0},     {49, 0},      {0, 17},      // wholly outside
        {0, -20},     {INT_MIN, 0}, {INT_MAX, 0}, // far outside: no overflow into the picture
        {0, INT_MIN}, {0, INT_MAX}, {INT_MAX - 3, INT_MAX - 3},
    };
    for (const Position& p : positions) {
        SCOPED_TRACE(testing::Message() << "at " << p.X << ", " << p.Y);
        Raster clipped(width, height);
        Font.TextOut(clipped, p.X, p.Y, text);
        const bool near = p.X > -margin && p.X < margin && p.Y > -margin && p.Y < margin;
        if (!near) {
            EXPECT_EQ(InkOf(clipped).Count, 0);
            continue;
        }
        Raster whole(width + 2 * margin, height + 2 * margin);
        Font.TextOut(whole, p.X + margin, p.Y + margin, text);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(clipped.Pixel(x, y), whole.Pixel(x + margin, y + margin))
                    << "pixel " << x << ", " << y;
    }
}

// At the screen's usual 96 pixels per inch the labels fit where the picture puts them.
TEST(LabelFontLabels, GoalInTheBottomMarginLosesNoPixelToTheEdges) {
    for (const char* family : LabelFamilies) {
        const LabelFont font = LabelFont::Find(family, 7, 96);
        for (const int side : {512, 768, 1024}) {
            SCOPED_TRACE(testing::Message() << family << ", side " << side);
            Raster beyond(side + 40, side + 40);
            font.TextOut(beyond, side - 28, side - 8, "GOAL");
            const InkBox ink = InkOf(beyond);
            ASSERT_GT(ink.Count, 0);
            EXPECT_LE(ink.Right, side);
            EXPECT_LE(ink.Bottom, side);
            // and it stays in its margin: below the maze, left of the right margin
            EXPECT_GE(ink.Top, side - 8);
            EXPECT_GE(ink.Left, side - 28);
            EXPECT_LE(ink.Right, side - 8);
        }
    }
}

TEST(LabelFontLabels, StartStaysAboveTheEntrance) {
    for (const char* family : LabelFamilies) {
        SCOPED_TRACE(family);
        const LabelFont font = LabelFont::Find(family, 7, 96);
        // Drawn 20 rows lower, so that anything above its cell would show.
        Raster picture(64, 40);
        font.TextOut(picture, 2, 20, "START");
        const InkBox ink = InkOf(picture);
        ASSERT_GT(ink.Count, 0);
        EXPECT_GE(ink.Top, 20);
        EXPECT_LE(ink.Bottom, 20 + 12); // rows 0 to 11 at the picture's top: the entrance is white
        EXPECT_GE(ink.Left, 2);
    }
}

} // namespace
} // namespace tessarin
