// SPDX-License-Identifier: MIT
// libjpeg's error handling for the core's calls into the library (not part of the core's
// interface): the error exit must not return, so it jumps back to the frame that called into the
// library, carrying the message code out in the struct. Warnings, trace output and messages are
// never shown.
//
// Use: Install the manager into the library object's err, then `if (setjmp(errors.Escape))` in the
// function that makes the libjpeg calls. Between that setjmp and the end of the function nothing
// may have a destructor, and no C++ exception may be thrown through the library's frames.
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
