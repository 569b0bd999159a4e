// SPDX-License-Identifier: MIT
// The argument parser's words made the command's own, so argument errors come in the user's
// language like every other message: the parser's errors by their kind, a choice among a table's
// names, a file name that is empty, and --help and --version wherever they stand.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace tessarin::batch {

// One of `names`; with `ignoreCase` in any case, handed on as the name is written in `names`.
CLI::Validator OneOf(std::vector<std::string> names, bool ignoreCase = false);

// A file name that is not empty: an empty one is an argument error, not a file that cannot be made.
CLI::Validator NonEmptyName();

// The error `app` raised while parsing, in the user's language, without the program's name:
// "--size: given 2 times, it takes one value", "--title needs --book", "unexpected argument: --bogus".
std::string ArgumentErrorText(const CLI::ParseError& error, const CLI::App& app);

// What the arguments ask for before anything else: --help (-h) or --version, whichever comes
// first before a "--", whatever the other arguments are (as other tools answer them).
enum class FirstAnswer { None, Help, Version };
FirstAnswer AnswerAsked(const std::vector<std::string>& arguments);

} // namespace tessarin::batch
