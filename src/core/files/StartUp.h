// SPDX-License-Identifier: MIT
// What both programs do first, before anything else is opened.
#pragma once

namespace tessarin {

// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that is closed, so that no file
// the program opens later lands on one of them and gets another's output written into it.
void OpenMissingStandardStreams();

// Makes writes past a file size limit (SIGXFSZ) and to a closed pipe (SIGPIPE) fail with an
// error, as on a full disk, instead of ending the program with half a file.
void IgnoreFileSizeSignal();
void IgnoreBrokenPipeSignal();

} // namespace tessarin
