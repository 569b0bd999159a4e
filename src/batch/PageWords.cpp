// SPDX-License-Identifier: MIT
// A .mo file: a magic number that gives the byte order, a revision, the number of texts and the
// offsets of two tables of (length, offset) pairs, the English texts' and their translations'.
#include "PageWords.h"

#include "Exceptions.h"
#include "Messages.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace tessarin::batch {

namespace {

// Loads a compiled gettext catalog into a map and chooses where the book's page words come from.
// BookPageWords goes through Tr for an empty language, takes the built-in words for "en" or "C",
// and otherwise looks texts up in the map ReadCatalog returns. SetUpMessages has to run before a
// named language is asked for, since CatalogFile gives an empty path until then and that ends in
// the exception.
constexpr std::uint32_t MoMagic = 0x950412de;

// Assembled byte by byte, so the host's own byte order plays no part: de 12 04 95 gives 0x950412de
// unswapped. The caller must have checked that four bytes exist at `at`.
std::uint32_t Word(const std::vector<char>& bytes, std::size_t at, bool swapped) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |=
            static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]))
            << (swapped ? 8 * (3 - i) : 8 * i);
    return value;
}

} // namespace

std::optional<std::map<std::string, std::string>> ReadCatalog(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::u8string name = file.u8string();
    const Exception notCatalog(
        Phrase{N_("{1} is not a message catalog"), {std::string(name.begin(), name.end())}});
    // The five header words end at byte 20, so this check must precede every Word call below.
    if (bytes.size() < 20)
        throw notCatalog;
    const bool swapped = Word(bytes, 0, false) != MoMagic;
    if (swapped && Word(bytes, 0, true) != MoMagic)
        throw notCatalog;
    const std::uint32_t count = Word(bytes, 8, swapped), originals = Word(bytes, 12, swapped),
                        translations = Word(bytes, 16, swapped);
    const auto text = [&](std::uint32_t table, std::uint32_t i) {
        const std::size_t entry = static_cast<std::size_t>(table) + 8 * static_cast<std::size_t>(i);
        if (entry + 8 > bytes.size())
            throw notCatalog;
        const std::size_t length = Word(bytes, entry, swapped), offset = Word(bytes, entry + 4, swapped);
        // Subtracting avoids a sum that could wrap: in a 100-byte file, offset 90 with length 10
        // passes and length 11 throws.
        if (offset > bytes.size() || length > bytes.size() - offset)
            throw notCatalog;
        return std::string(bytes.data() + offset, length);
    };
    std::map<std::string, std::string> catalog;
    // emplace keeps the first of duplicate English texts.
    for (std::uint32_t i = 0; i < count; ++i)
        catalog.emplace(text(originals, i), text(translations, i));
    return catalog;
}

BookWords BookPageWords(const std::string& language) {
    if (language.empty())
        return PageWords([](const char* english) { return std::string(Tr(english)); });
    if (language == "en" || language == "C")
        return PageWords();
    const std::filesystem::path file = CatalogFile(language);
    const std::optional<std::map<std::string, std::string>> catalog =
        file.empty() ? std::nullopt : ReadCatalog(file);
    if (!catalog)
        throw Exception(
            Phrase{N_("--language {1}: no catalog of page words is installed for it"), {language}});
    return PageWords([&](const char* english) {
        const auto found = catalog->find(english);
        // An untranslated entry is stored as an empty string, so it falls back to English too.
        return found == catalog->end() || found->second.empty() ? std::string(english) : found->second;
    });
}

} // namespace tessarin::batch
