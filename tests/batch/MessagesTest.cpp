// SPDX-License-Identifier: MIT
// The command speaks the user's language: English in the C locale and in English ones, Japanese
// in Japanese ones; its own messages, the core's failures and the system's reasons alike.
#include "BatchCommand.h"
#include "TempDir.h"

#include <clocale>
#include <filesystem>
#include <gtest/gtest.h>
#include <locale.h>
#include <string>
#include <vector>

namespace tessarin {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::RunBatchCommand;

// Runs the command in three locales and compares its exit code and the whole of its stderr with
// fixed text, so a stray or untranslated line fails as surely as a wrong word. Both tests take a
// LocaleCase; SetUp first makes sure that its locale exists. One test reads the expected text from
// the case itself, the other keeps a table in both languages and picks a column by the case's
// Name.
struct LocaleCase {
    const char* Name;
    const char* Locale;
    // What stderr says for a missing DIR "out/", a link where the book goes and "--count 0".
    std::string MissingDirectory, LinkedBook, BadCount;
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const LocaleCase& c) {
    return out << c.Locale;
}

// In the order of LocaleCase's last three members. It has to stay above Cases, which copies from
// it: both arrays are initialised at run time, in order of definition.
const std::string English[] = {
    "tessarin-batch: cannot open directory out/: No such file or directory\n"
    "tessarin-batch: use --parents (-p) to create missing directories\n",
    "tessarin-batch: cannot create file link.pdf: a symbolic link\n",
    "tessarin-batch: --count: expected a whole number from 1 to 18446744073709551615, got \"0\"\n"
    "Try 'tessarin-batch --help' for more information.\n",
};

// Name is more than a label: ArgumentErrorsAreInTheLocalesLanguage compares it with "Japanese", so
// renaming that row would make the test expect English there.
const LocaleCase Cases[] = {
    {"C", "C", English[0], English[1], English[2]},
    {"English", "en_US.UTF-8", English[0], English[1], English[2]},
    {"Japanese", "ja_JP.UTF-8",
     "tessarin-batch: ディレクトリ out/ を開けません: そのようなファイルやディレクトリはありません\n"
     "tessarin-batch: ないディレクトリを作成するには --parents (-p) を指定してください\n",
     "tessarin-batch: ファイル link.pdf を作成できません: シンボリックリンクです\n",
     "tessarin-batch: --count: 1 から 18446744073709551615 までの整数を指定してください (\"0\" "
     "が指定されました)\n"
     "詳しくは 'tessarin-batch --help' を実行してください。\n"},
};

class MessagesTest : public testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override {
        // A locale that is not there would give the C locale's English and prove nothing.
        const locale_t wanted = newlocale(LC_ALL_MASK, GetParam().Locale, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so a missing locale gives
        // this one message and no misleading text differences.
        ASSERT_NE(wanted, nullptr) << GetParam().Locale
                                   << " is not installed: script/bootstrap test makes it";
        // The handle was a probe: newlocale does not change this process's locale, and the command
        // is given the locale by name.
        freelocale(wanted);
    }
};

TEST_P(MessagesTest, FailuresAreInTheLocalesLanguage) {
    const LocaleCase& c = GetParam();
    const test::TempDir dir;
    // The expected messages hold the relative names out/ and link.pdf, so the command has to run
    // inside the temporary directory.
    const test::ScopedCurrentDir inside(dir.Path());
    // The link dangles. A command that followed it would create nowhere.pdf, which the last check
    // of this test would find.
    fs::create_symlink("nowhere.pdf", "link.pdf");

    const Outcome missing = RunBatchCommand({"out/"}, {}, false, {}, {}, c.Locale);
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.Err, c.MissingDirectory);

    const Outcome linked = RunBatchCommand({"--book", "link.pdf"}, {}, false, {}, {}, c.Locale);
    EXPECT_EQ(linked.ExitCode, 1);
    EXPECT_EQ(linked.Err, c.LinkedBook);

    // A bad argument ends with 2 and adds the --help hint; the two runs above had valid arguments
    // and failed with 1.
    const Outcome badCount = RunBatchCommand({"--count", "0"}, {}, false, {}, {}, c.Locale);
    EXPECT_EQ(badCount.ExitCode, 2);
    EXPECT_EQ(badCount.Err, c.BadCount);

    // The link is still there and nothing joined it: neither out nor nowhere.pdf.
    EXPECT_EQ(test::DirectoryEntries(dir.Path()), std::vector<std::string>{"link.pdf"});
}

// Each kind of error the argument parser raises, and the names the command checks itself, in the
// locale's language: none stays in the parser's English.
TEST_P(MessagesTest, ArgumentErrorsAreInTheLocalesLanguage) {
    struct Case {
        std::vector<std::string> Arguments;
        // Both texts lack the program's name in front and the hint behind, which the loop adds.
        const char* English;
        const char* Japanese;
    };
    const Case cases[] = {
        {{"--size", "512", "--size", "1024"},
         "--size: given 2 times; it takes one value",
         "--size: 2 回指定されました。指定できるのは 1 回だけです"},
        {{"--bogus"}, "unexpected argument: --bogus", "予期しない引数です: --bogus"},
        {{"a", "b", "c"}, "unexpected arguments: b c", "予期しない引数です: b c"},
        {{"--count"}, "--count needs a value (N)", "--count には値 (N) が必要です"},
        {{"--cells", "5x5", "--size", "512"},
         "--size and --cells cannot be given together",
         "--size と --cells は同時に指定できません"},
        {{"--per-page", "2"}, "--per-page needs --book", "--per-page には --book が必要です"},
        {{"--answers=maybe"},
         "--answers takes no value, got \"maybe\"",
         "--answers には値を指定できません (\"maybe\" が指定されました)"},
        {{"--format", "gif"},
         "--format: expected one of jpeg, png, svg, pdf, json, got \"gif\"",
         "--format: jpeg, png, svg, pdf, json のいずれかを指定してください (\"gif\" が指定されました)"},
        {{"--size", "100"},
         "--size: expected one of 512, 768, 1024, got \"100\"",
         "--size: 512, 768, 1024 のいずれかを指定してください (\"100\" が指定されました)"},
        {{"--book", ""}, "--book: the file name is empty", "--book: ファイル名が空です"},
        {{"--manifest", ""}, "--manifest: the file name is empty", "--manifest: ファイル名が空です"},
    };
    const bool japanese = std::string(GetParam().Name) == "Japanese";
    const test::TempDir dir;
    const test::ScopedCurrentDir inside(dir.Path());
    for (const Case& c : cases) {
        // Names the failing row by its English text, in the Japanese run too.
        SCOPED_TRACE(c.English);
        const Outcome outcome = RunBatchCommand(c.Arguments, {}, false, {}, {}, GetParam().Locale);
        EXPECT_EQ(outcome.ExitCode, 2);
        const std::string hint = japanese ? "詳しくは 'tessarin-batch --help' を実行してください。\n"
                                          : "Try 'tessarin-batch --help' for more information.\n";
        // For --bogus in English this is "tessarin-batch: unexpected argument: --bogus", a line
        // break and the hint line.
        EXPECT_EQ(outcome.Err,
                  std::string("tessarin-batch: ") + (japanese ? c.Japanese : c.English) + "\n" + hint);
    }
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// GoogleTest allows letters, digits and underscores in these suffixes, so "en_US.UTF-8" could not
// serve; hence the separate Name.
INSTANTIATE_TEST_SUITE_P(Locales, MessagesTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<LocaleCase>& param) {
                             return std::string(param.param.Name);
                         });

} // namespace
} // namespace tessarin
