// SPDX-License-Identifier: MIT
// The book's page words in the reader's language: through gettext in the user's locale, as the
// command's messages are, or from the catalog of a language named on the command line
// (--language), read directly, so the book can be in one language and the messages in another.
#pragma once

#include "formats/MazeBook.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tessarin::batch {

// The translations of a compiled gettext catalog (a .mo file): each English text's. nullopt when
// the file is missing; raises Exception when it is not a catalog.
std::optional<std::map<std::string, std::string>> ReadCatalog(const std::filesystem::path& file);

// The page words in `language`: empty for the user's locale, "en" (or "C") for English, any
// other for its catalog ("ja"). Raises Exception when no catalog of that language is installed.
BookWords BookPageWords(const std::string& language);

} // namespace tessarin::batch
