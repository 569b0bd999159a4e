// SPDX-License-Identifier: MIT
// The command's messages in the user's language: gettext's catalog "tessarin-batch" (English in
// the C locale and wherever no translation exists). Texts are marked for xgettext with Tr (when
// translated where they stand) or N_ (when translated later, as the core's phrases are).
#pragma once

#include "Exceptions.h"

#include <filesystem>
#include <initializer_list>
#include <string>

namespace tessarin::batch {

// The catalog's domain, and the name of its .mo files.
inline constexpr const char* MessageDomain = "tessarin-batch";

// Takes the user's locale for messages, texts and the system's reasons (numbers stay in the C
// locale) and finds the catalog: beside the program in a build tree, or where it was installed.
// `programPath` is argv[0], for the build tree's catalog; call it once, first thing.
void SetUpMessages(const char* programPath);

// The compiled catalog of `language` ("ja"), where SetUpMessages found the catalogs (it may not
// exist); empty where the command has no catalogs at all.
std::filesystem::path CatalogFile(const std::string& language);

// `english` in the user's language.
const char* Tr(const char* english);

// `english` in the user's language, with `arguments` in place of {1}, {2}, ...
std::string Tr(const char* english, std::initializer_list<std::string> arguments);

// A failure's message and its reason in the user's language: a phrase is translated, a message
// without one is given as it is; the core's own reasons ("a symbolic link") are translated, the
// system's are already in the user's language.
std::string SaidMessage(const Exception& error);
std::string SaidReason(const Exception& error);

} // namespace tessarin::batch
