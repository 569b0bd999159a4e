// SPDX-License-Identifier: MIT
// libjpeg's error handling for the core's calls into the library: the error exit jumps back to
// the calling frame with the message code; warnings and messages are never shown. Use: Install
// into the library object's err, then `if (setjmp(errors.Escape))` in the function that calls
// libjpeg; from there to its end nothing may have a destructor and no C++ exception may pass.
#pragma once

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs <cstdio> (FILE, size_t) before it.
#include <jpeglib.h>

namespace tessarin::jpeg_errors {

struct ErrorManager {
    jpeg_error_mgr Pub; // first member: libjpeg hands back a pointer to it
    std::jmp_buf Escape;
    int MessageCode;
};

[[noreturn]] inline void ErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    errors->MessageCode = info->err->msg_code;
    std::longjmp(errors->Escape, 1);
}

inline void EmitMessage(j_common_ptr, int) {}
inline void OutputMessage(j_common_ptr) {}

// Fills in the manager and returns what goes into the library object's err.
inline jpeg_error_mgr* Install(ErrorManager& errors) {
    jpeg_error_mgr* manager = jpeg_std_error(&errors.Pub);
    errors.Pub.error_exit = ErrorExit;
    errors.Pub.emit_message = EmitMessage;
    errors.Pub.output_message = OutputMessage;
    errors.MessageCode = 0;
    return manager;
}

} // namespace tessarin::jpeg_errors
