// SPDX-License-Identifier: MIT
#include "Directories.h"

#include "Exceptions.h"
#include "Messages.h"
#include "files/OutputFile.h"
#include "files/Utf8Path.h"

#include <filesystem>
#include <system_error>

namespace tessarin::batch {

void MakeDirectories(const std::string& text) {
    // The file system would see only the text before a NUL byte; opening the directory refuses it.
    if (text.empty() || text.find('\0') != std::string::npos)
        return;
    std::error_code error;
    std::filesystem::create_directories(Utf8Path(text), error);
    if (error)
        throw EInOutError(Tr("cannot create directory {1}", {text}), FailureReason(error.message(), error));
}

bool DirectoryIsMissing(const std::string& text) {
    if (text.empty())
        return false;
    std::error_code error;
    return std::filesystem::status(Utf8Path(text), error).type() == std::filesystem::file_type::not_found;
}

} // namespace tessarin::batch
