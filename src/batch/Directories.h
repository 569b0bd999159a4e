// SPDX-License-Identifier: MIT
// The directories a run writes into, made on request with their missing parents (as mkdir -p
// makes them), and told apart when they are missing.
#pragma once

#include <string>

namespace tessarin::batch {

// Makes the directory `text` and every missing one above it; one that exists already is left as
// it is. "" is the current directory. Raises EInOutError "cannot create directory" with the
// system's reason (a file in the way, no permission).
void MakeDirectories(const std::string& text);

// Whether the directory `text` (or one above it) does not exist; "" is the current directory.
bool DirectoryIsMissing(const std::string& text);

} // namespace tessarin::batch
