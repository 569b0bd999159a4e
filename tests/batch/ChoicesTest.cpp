// SPDX-License-Identifier: MIT
// The man page and the shell completions name exactly the choices the command takes from its
// tables (formats, methods, difficulty levels, papers, wall styles, sizes, the book's footers,
// labels and level marks).
#include "CommandLine.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace tessarin::batch {
namespace {

using Names = std::set<std::string>;

// The path is relative to the source tree. A file that cannot be opened fails the test with its
// path but does not stop it: the text comes back empty, so the comparisons built on it fail too.
std::string ReadSource(const std::string& path) {
    std::ifstream file(std::string(TESSARIN_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs of separators count as one and give no empty words. With the backslash among the defaults,
// a list continued over lines splits cleanly: "jpeg \", line end, "png" gives {jpeg, png}.
Names Words(const std::string& text, const std::string& separators = " \t\n\\") {
    Names words;
    std::string word;
    for (const char c : text) {
        if (separators.find(c) == std::string::npos) {
            word += c;
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    // The last word has no separator after it to store it.
    if (!word.empty())
        words.insert(word);
    return words;
}

// The first match of `pattern`'s group 1 in `text`, empty when none.
std::string Match(const std::string& text, const std::string& pattern) {
    std::smatch match;
    // The match only points into `text`, so the group is copied out before a caller's temporary
    // goes away.
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : std::string();
}

std::string Bare(const std::string& option) {
    return option.substr(2); // "--format" -> "format"
}

// Expects the option alone as a case label, with its COMPREPLY line directly below. The quoted
// list may span lines.
Names BashChoices(const std::string& option) {
    return Words(Match(ReadSource("packaging/completion/tessarin-batch.bash"),
                       "\n\\s*" + option + "\\)\\s*\n\\s*COMPREPLY=\\(\\$\\(compgen -W '([^']*)'"));
}

// Fish declares long options without their dashes, hence the bare name in the pattern.
Names FishChoices(const std::string& option) {
    return Words(Match(ReadSource("packaging/completion/tessarin-batch.fish"),
                       "-l " + Bare(option) + " -x -a '([^']*)'"));
}

// Reads the parenthesised list in "--format=[text]:label:(jpeg png)".
Names ZshChoices(const std::string& option) {
    return Words(Match(ReadSource("packaging/completion/_tessarin-batch"),
                       "\\)?" + option + "=\\[[^\\]]*\\]:[^:]*:\\(([^)]*)\\)"));
}

// The man page's synopsis, where it lists the choices ("--walls block|thin").
Names SynopsisChoices(const std::string& option) {
    // The pattern insists on a "|", so an option shown with just a placeholder gives an empty set
    // rather than a false choice.
    const std::string choices = Match(ReadSource("doc/tessarin-batch.1"),
                                      "\n\\.OP \\\\-\\\\-" + Bare(option) + " ([^\n]*\\|[^\n]*)\n");
    return Words(choices, "|");
}

// The bold words of the option's paragraph, other options left out.
Names ParagraphChoices(const std::string& option) {
    const std::string page = ReadSource("doc/tessarin-batch.1");
    // The lazy group stops at the first .TP after the option's heading. It is spelled (.|\n)
    // because "." does not match a line end here.
    const std::string paragraph =
        Match(page, "\n\\.BI \\\\-\\\\-" + Bare(option) + " [^\n]*\n((.|\n)*?)\n\\.TP");
    Names names;
    std::istringstream lines(paragraph);
    for (std::string line; std::getline(lines, line);) {
        // Takes the first argument of a .B or .BR line, so ".BR png ," gives "png".
        const std::string word = Match(line, "^\\.BR? ([^ ]+)");
        // Option names in the page begin with an escaped dash, so a leading backslash marks them.
        if (!word.empty() && word.front() != '\\' && word.front() != '"')
            names.insert(word);
    }
    return names;
}

TEST(ChoicesTest, ManPageAndCompletionsNameExactlyTheTablesChoices) {
    const std::vector<NamedChoices> options = OptionChoices();
    // Also keeps the loop from passing on an empty table; a new option with choices must raise
    // this number.
    ASSERT_EQ(options.size(), 11u);
    for (const NamedChoices& option : options) {
        SCOPED_TRACE(option.Option);
        const Names table(option.Names.begin(), option.Names.end());
        // The set drops repeats, so a smaller size reveals a duplicate name.
        ASSERT_EQ(table.size(), option.Names.size()) << "a name twice";
        EXPECT_EQ(BashChoices(option.Option), table) << "bash completion";
        EXPECT_EQ(FishChoices(option.Option), table) << "fish completion";
        EXPECT_EQ(ZshChoices(option.Option), table) << "zsh completion";
        const Names synopsis = SynopsisChoices(option.Option);
        const Names paragraph = ParagraphChoices(option.Option);
        // The page may list choices in either place: one is enough, but each that does must be
        // complete.
        EXPECT_FALSE(synopsis.empty() && paragraph.empty()) << "the man page names no choices";
        if (!synopsis.empty()) {
            EXPECT_EQ(synopsis, table) << "man page synopsis";
        }
        if (!paragraph.empty()) {
            EXPECT_EQ(paragraph, table) << "man page";
        }
    }
}

TEST(ChoicesTest, HelpNamesEveryChoice) {
    const auto start = ReadCommandLine({ProgramName, "--help"});
    // Null when the command line was accepted as a run, so it is checked before use.
    const auto* exit = std::get_if<CommandExit>(&start);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->Code, 0);
    std::string help = exit->Output;
    // A name at the start of a wrapped line then also follows a space, which the search below
    // requires so as not to match inside a word.
    for (char& c : help)
        if (c == '\n')
            c = ' ';
    for (const NamedChoices& option : OptionChoices())
        for (const std::string& name : option.Names)
            EXPECT_TRUE(help.find(" " + name) != std::string::npos) << option.Option << " " << name;
}

TEST(ChoicesTest, APaperNotKnownIsToldEveryPaperName) {
    // "b5" must stay out of the paper table for this to be refused.
    const auto start = ReadCommandLine({ProgramName, "--paper", "b5"});
    const auto* exit = std::get_if<CommandExit>(&start);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->Code, 2);
    for (const NamedChoices& option : OptionChoices()) {
        if (option.Option != "--paper")
            continue;
        for (const std::string& name : option.Names)
            EXPECT_NE(exit->Error.find(name), std::string::npos) << name << " in: " << exit->Error;
    }
}

} // namespace
} // namespace tessarin::batch
