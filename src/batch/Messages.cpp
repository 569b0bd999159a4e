// SPDX-License-Identifier: MIT
#include "Messages.h"

#include <clocale>
#include <filesystem>
#include <system_error>
#if TESSARIN_GETTEXT
#include <libintl.h>
#endif
#ifdef _WIN32
#include "system/Utf16.h"
#endif

namespace tessarin::batch {

namespace {

// Where the catalogs were found, once SetUpMessages has looked: each language's in
// <this>/<language>/LC_MESSAGES/<domain>.mo. Empty without gettext.
std::filesystem::path FoundCatalogs;

#if TESSARIN_GETTEXT
#ifdef _WIN32
// Windows: the "locale" folder beside the program, wherever it was installed or unpacked (the
// program's own path, never the current directory), named to libintl in wide text so any folder
// name serves. libintl takes the language from LANGUAGE, LC_ALL, LC_MESSAGES or LANG when one is
// set, else from the user's display languages in Windows.
void BindCatalogs(const char*) {
    const std::wstring program = ProgramFileWide();
    const std::wstring::size_type separator = program.find_last_of(L'\\');
    if (separator == std::wstring::npos)
        return;
    FoundCatalogs = std::filesystem::path(program.substr(0, separator) + L"\\locale");
    wbindtextdomain(MessageDomain, FoundCatalogs.wstring().c_str());
}
#else
// The catalogs' directory: "locale" beside the program when it runs from its build tree, the
// installed one otherwise.
std::string CatalogDirectory(const char* programPath) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    const std::filesystem::path beside =
        (error ? std::filesystem::path(programPath == nullptr ? "" : programPath) : program).parent_path() /
        "locale";
    if (std::filesystem::exists(beside / "ja" / "LC_MESSAGES" / (std::string(MessageDomain) + ".mo"), error))
        return beside.string();
    return TESSARIN_LOCALEDIR;
}

void BindCatalogs(const char* programPath) {
    FoundCatalogs = CatalogDirectory(programPath);
    bindtextdomain(MessageDomain, FoundCatalogs.string().c_str());
}
#endif
#endif

} // namespace

void SetUpMessages(const char* programPath) {
    // Unqualified: on Windows libintl's own setlocale stands for it, which knows POSIX names.
    setlocale(LC_ALL, "");
    setlocale(LC_NUMERIC, "C");
#if TESSARIN_GETTEXT
    BindCatalogs(programPath);
    bind_textdomain_codeset(MessageDomain, "UTF-8");
#else
    (void)programPath;
#endif
}

std::filesystem::path CatalogFile(const std::string& language) {
    if (FoundCatalogs.empty())
        return {};
    return FoundCatalogs / language / "LC_MESSAGES" / (std::string(MessageDomain) + ".mo");
}

const char* Tr(const char* english) {
#if TESSARIN_GETTEXT
    // gettext gives the catalog's header for "".
    if (*english != '\0')
        return dgettext(MessageDomain, english);
#endif
    return english;
}

std::string Tr(const char* english, std::initializer_list<std::string> arguments) {
    return Phrase{nullptr, arguments}.Filled(Tr(english));
}

std::string SaidMessage(const Exception& error) {
    const Phrase& said = error.Said();
    return said.Text == nullptr ? error.Message() : said.Filled(Tr(said.Text));
}

std::string SaidReason(const Exception& error) {
    return error.Reason().empty() ? std::string() : Tr(error.Reason().c_str());
}

} // namespace tessarin::batch
