// SPDX-License-Identifier: MIT
#include "Levels.h"

#include <charconv>

namespace tessarin::batch {

// Reads the list one item at a time, cutting the text at each comma, until an item has no comma
// after it. The first bad item discards the whole list, and a trailing comma fails too, because
// the empty item it leaves has no colon.
std::optional<std::vector<LevelCount>> ParseLevels(std::string_view text, std::uint64_t most) {
    std::vector<LevelCount> levels;
    std::uint64_t total = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        const std::optional<Difficulty> level = DifficultyNamed(item.substr(0, colon));
        const std::string_view digits = item.substr(colon + 1);
        std::uint64_t count = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        // `total` never exceeds `most`, so the subtraction cannot wrap: with `most` 10 and 4
        // taken, 7 is refused.
        if (!level || digits.empty() || digits.front() == '+' || error != std::errc{} ||
            end != digits.data() + digits.size() || count == 0 || count > most - total)
            return std::nullopt;
        total += count;
        levels.push_back({*level, count});
        if (comma == std::string_view::npos)
            return levels;
        text.remove_prefix(comma + 1);
    }
}

} // namespace tessarin::batch
