// SPDX-License-Identifier: MIT
// The failure family. The core raises these; each front end catches them in one place and shows
// the message. Messages are UTF-8 text.
#pragma once

#include <exception>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// Marks an English text for the command's message catalog without translating it here: the core
// knows no catalog, and the window's texts are fixed. The command translates it when it shows it.
#ifndef N_
#define N_(text) text
#endif

namespace tessarin {

// A message as the command gives it, in the user's language: an English text (marked with N_)
// with {1}, {2}, ... where its arguments go, and those arguments.
struct Phrase {
    const char* Text = nullptr;
    std::vector<std::string> Arguments;

    // `text` (Text or its translation) with the arguments in place of {1} to {9}.
    std::string Filled(const char* text) const;
};

// Why a failure happened: its text (the system's, in the user's language, or the core's own,
// such as "a symbolic link") and, when the system gave it, its code: errno in
// std::generic_category, a Win32 code in std::system_category. Hints are decided from the code.
struct FailureReason {
    std::string Text;
    std::error_code Code;

    FailureReason() = default;
    FailureReason(std::string text, std::error_code code = {}) : Text(std::move(text)), Code(code) {}
    FailureReason(const char* text) : Text(text) {}
};

class Exception : public std::exception {
public:
    // A message that is shown as it is, by the window and the command alike.
    explicit Exception(std::string message, FailureReason reason = {})
        : FMessage(std::move(message)), FReason(std::move(reason.Text)), FCode(reason.Code) {}
    // A message in English for both, which the command gives in the user's language.
    explicit Exception(Phrase said, FailureReason reason = {})
        : FMessage(said.Filled(said.Text)), FReason(std::move(reason.Text)), FCode(reason.Code),
          FSaid(std::move(said)) {}
    // The window's own text, and the command's phrase for the same failure.
    Exception(std::string message, Phrase said, FailureReason reason)
        : FMessage(std::move(message)), FReason(std::move(reason.Text)), FCode(reason.Code),
          FSaid(std::move(said)) {}

    const std::string& Message() const noexcept { return FMessage; }
    // The system's reason, where there is one ("No such file or directory"), in the user's
    // language; empty otherwise. The window shows the message alone, the command both.
    const std::string& Reason() const noexcept { return FReason; }
    // The system's code of the reason; empty (0) for none or for the core's own reasons.
    const std::error_code& Code() const noexcept { return FCode; }
    // The phrase the command translates; its Text is null for a message shown as it is.
    const Phrase& Said() const noexcept { return FSaid; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
    std::string FReason;
    std::error_code FCode;
    Phrase FSaid;
};

// The system's text for an errno value, in the language of the C locale in force, with its code.
FailureReason SystemReason(int error);

// The silent abort: front ends drop it without a word.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// The output file could not be created: "ファイル %s を作成できません" with the path as given.
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& path, FailureReason reason = {})
        : Exception("ファイル " + path + " を作成できません", {N_("cannot create file {1}"), {path}},
                    std::move(reason)) {}
};

// Writing or closing the output file failed: "ファイル %s に書き込めません" with the path as given.
class EWriteError : public Exception {
public:
    explicit EWriteError(const std::string& path, FailureReason reason = {})
        : Exception("ファイル " + path + " に書き込めません", {N_("cannot write file {1}"), {path}},
                    std::move(reason)) {}
};

// libjpeg reported an error: "JPEG エラー #%d" with libjpeg's message code.
class EJPEG : public Exception {
public:
    explicit EJPEG(int messageCode)
        : Exception("JPEG エラー #" + std::to_string(messageCode),
                    {N_("JPEG error #{1}"), {std::to_string(messageCode)}}, {}),
          FMessageCode(messageCode) {}
    int MessageCode() const noexcept { return FMessageCode; }

private:
    int FMessageCode;
};

// A file-system operation failed, such as creating a directory ("ディレクトリを作成できません").
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// "ファイル %s を削除できません": a file that had to go could not be removed.
EInOutError RemoveFileError(const std::string& path, FailureReason reason);
// "ディレクトリ %s を開けません": the directory could not be opened.
EInOutError OpenDirectoryError(const std::string& path, FailureReason reason);

// A font file could not be read: "フォント ファイル %s を読み込めません", with the system's reason
// where there is one.
Exception FontFileError(const std::string& fontFile, FailureReason reason = {});

// A shared library the program loads on first use could not be loaded; `reason` is the loader's.
Exception LibraryLoadError(const std::string& library, FailureReason reason);

// Memory ran out. Front ends show this in place of std::bad_alloc.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("メモリが不足しています", {N_("out of memory"), {}}, {}) {}
};

} // namespace tessarin
