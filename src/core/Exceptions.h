// SPDX-License-Identifier: MIT
// The failure family. The core raises these; each front end catches them in one place and shows
// the message. Messages are UTF-8 text.
#pragma once

#include <exception>
#include <string>

namespace tessarin {

class Exception : public std::exception {
public:
    explicit Exception(std::string message, std::string reason = {})
        : FMessage(std::move(message)), FReason(std::move(reason)) {}
    const std::string& Message() const noexcept { return FMessage; }
    // The system's reason, where there is one ("No such file or directory"), in the user's
    // language; empty otherwise. The window shows the message alone, the command both.
    const std::string& Reason() const noexcept { return FReason; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
    std::string FReason;
};

// The system's text for an errno value, in the language of the C locale in force.
std::string SystemReason(int error);

// The silent abort: front ends drop it without a word.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// The output file could not be created: "ファイル %s を作成できません" with the path as given.
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& path, std::string reason = {})
        : Exception("ファイル " + path + " を作成できません", std::move(reason)) {}
};

// Writing or closing the output file failed: "ファイル %s に書き込めません" with the path as given.
class EWriteError : public Exception {
public:
    explicit EWriteError(const std::string& path, std::string reason = {})
        : Exception("ファイル " + path + " に書き込めません", std::move(reason)) {}
};

// libjpeg reported an error: "JPEG エラー #%d" with libjpeg's message code.
class EJPEG : public Exception {
public:
    explicit EJPEG(int messageCode)
        : Exception("JPEG エラー #" + std::to_string(messageCode)), FMessageCode(messageCode) {}
    int MessageCode() const noexcept { return FMessageCode; }

private:
    int FMessageCode;
};

// A file-system operation failed, such as creating a directory ("ディレクトリを作成できません").
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// Memory ran out. Front ends show this in place of std::bad_alloc.
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("メモリが不足しています") {}
};

} // namespace tessarin
