// SPDX-License-Identifier: MIT
// The answer keys' name for the maze coder, which codes a maze with its solution marked as well as
// a plain one (MazeJpegCoder).
#pragma once

#include "formats/MazeJpegCoder.h"

namespace tessarin {

using AnswerEncoder = MazeJpegCoder;

} // namespace tessarin
