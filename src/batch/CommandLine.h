// SPDX-License-Identifier: MIT
// The command's start: the arguments read and checked into the run's options before anything
// runs, or the exit code and the texts of a command that ends there (--help, --version, a usage
// error). Options that take a table's names list that table's rows, so --help, the man page and
// the completions name the same choices.
#pragma once

#include "BatchRun.h"
#include "Exceptions.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessarin::batch {

inline constexpr const char* ProgramName = "tessarin-batch";

// A checked command line.
struct CommandOptions {
    BatchOptions Run;
    bool SeedGiven = false; // Run.Seed is --seed's; otherwise the caller draws one
    bool NullEnded = false; // -0: listed paths end in NUL instead of a line end
    // A warning for standard error before the run (a book's passages too narrow); empty: none.
    std::string Warning;
};

// A command that ends before it runs: what goes to standard output and to standard error, and the
// exit code (0 for --help and --version, 2 for a usage error, 1 for a failure while checking).
struct CommandExit {
    int Code = 0;
    std::string Output;
    std::string Error;
};

// Reads `arguments` (UTF-8, the program's name first).
std::variant<CommandOptions, CommandExit> ReadCommandLine(const std::vector<std::string>& arguments);

// An option that takes one of a table's names, and those names in the table's order.
struct NamedChoices {
    std::string Option; // "--format"
    std::vector<std::string> Names;
};

// --size, --format, --method, --difficulty, --paper and --walls with their choices.
std::vector<NamedChoices> OptionChoices();

// "tessarin-batch: <what failed>: <the reason>" and a line end, in the user's language.
std::string FailureText(const Exception& error);

} // namespace tessarin::batch
