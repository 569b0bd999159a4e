// SPDX-License-Identifier: MIT
#include "maze/methods/MethodChoice.h"

#include <charconv>

namespace tessarin {

std::optional<MethodChoice> ParseMethodChoice(std::string_view text) {
    const std::string_view::size_type colon = text.find(':');
    // With no colon, colon is npos and substr takes the whole text as the name.
    const std::optional<MazeMethod> method = MethodNamed(text.substr(0, colon));
    if (!method)
        return std::nullopt;
    MethodChoice choice{*method, DefaultGrowingShare};
    if (colon == std::string_view::npos)
        return choice;
    if (*method != MazeMethod::GrowingTree)
        return std::nullopt;
    const std::string_view digits = text.substr(colon + 1);
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, choice.GrowingShare);
    // from_chars would read "-0" as 0, so the sign is refused by hand; stop != end refuses "30x",
    // and error catches a number too large for int, which would leave the share at its default.
    if (digits.empty() || digits.front() == '-' || digits.front() == '+' || stop != end ||
        error != std::errc{} || choice.GrowingShare > 100)
        return std::nullopt;
    return choice;
}

std::string MethodChoiceName(MethodChoice choice) {
    const std::string name = MethodRow(choice.Method).Name;
    // "growing-tree:50" comes back as "growing-tree", which parses to an equal choice.
    if (choice.Method != MazeMethod::GrowingTree || choice.GrowingShare == DefaultGrowingShare)
        return name;
    return name + std::string(1, ':') + std::to_string(choice.GrowingShare);
}

void MakeMazeByChoice(MethodChoice choice, MazeGrid grid, RandomSource& random) {
    // A MazeMaker takes no share, so the growing tree is called directly instead of through its
    // table row.
    if (choice.Method == MazeMethod::GrowingTree)
        MakeGrowingTreeShareMaze(grid, random, choice.GrowingShare);
    else
        MakeMazeBy(choice.Method, grid, random);
}

} // namespace tessarin
