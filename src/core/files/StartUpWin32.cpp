// SPDX-License-Identifier: MIT
// Windows has no descriptors to fill in (a program without a console has no standard handles,
// and writing to them fails quietly), no file size signal and no broken pipe signal: a write to a
// closed pipe fails with an error already.
#include "files/StartUp.h"

namespace tessarin {

void OpenMissingStandardStreams() {}

void IgnoreFileSizeSignal() {}

void IgnoreBrokenPipeSignal() {}

} // namespace tessarin
