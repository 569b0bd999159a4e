// SPDX-License-Identifier: MIT
#include "Exceptions.h"

#include <system_error>

namespace tessarin {

// Fills numbered places in message texts and builds the failures for files, fonts, libraries and
// directories, each pairing a finished Japanese text with an English phrase that keeps its
// argument separate for translation.
std::string Phrase::Filled(const char* text) const {
    std::string filled;
    for (const char* c = text; *c != '\0'; ++c) {
        // The tests stop at the first mismatch, so a "{" ending the text never reads past the
        // terminator.
        const std::size_t number = c[0] == '{' && c[1] >= '1' && c[1] <= '9' && c[2] == '}' ? c[1] - '0' : 0;
        // With one argument, "{2}" stays in the result as written.
        if (number == 0 || number > Arguments.size()) {
            filled += *c;
            continue;
        }
        // Inserted text is not scanned again: a path containing "{1}" keeps it.
        filled += Arguments[number - 1];
        c += 2;
    }
    return filled;
}

// `error` must be an errno value; a Win32 code would get the wrong text and category.
FailureReason SystemReason(int error) {
    return {std::generic_category().message(error), std::error_code(error, std::generic_category())};
}

EInOutError RemoveFileError(const std::string& path, FailureReason reason) {
    return EInOutError("ファイル " + path + " を削除できません", {N_("cannot remove file {1}"), {path}},
                       std::move(reason));
}

Exception FontFileError(const std::string& fontFile, FailureReason reason) {
    return Exception("フォント ファイル " + fontFile + " を読み込めません",
                     {N_("cannot read font file {1}"), {fontFile}}, std::move(reason));
}

Exception LibraryLoadError(const std::string& library, FailureReason reason) {
    return Exception("ライブラリ " + library + " を読み込めません",
                     {N_("cannot load library {1}"), {library}}, std::move(reason));
}

EInOutError OpenDirectoryError(const std::string& path, FailureReason reason) {
    return EInOutError("ディレクトリ " + path + " を開けません", {N_("cannot open directory {1}"), {path}},
                       std::move(reason));
}

} // namespace tessarin
