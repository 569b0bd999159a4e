// SPDX-License-Identifier: MIT
#include "HelpFormatter.h"

#include <sstream>

namespace tessarin::batch {

// Fills each line greedily with whitespace-separated words, so line breaks and runs of spaces
// already in the text collapse; blank text gives an empty string.
std::string WrapText(const std::string& text, std::size_t width) {
    std::istringstream words(text);
    std::string wrapped;
    std::size_t lineLength = 0;
    for (std::string word; words >> word;) {
        // The 1 is the joining space: at width 10, a line of 6 takes a word of 3 but not 4. An
        // empty line takes a word of any length, so no blank line precedes it.
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            wrapped += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            wrapped += ' ';
            ++lineLength;
        }
        wrapped += word;
        lineLength += word.size();
    }
    return wrapped;
}

} // namespace tessarin::batch
