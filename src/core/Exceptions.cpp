// SPDX-License-Identifier: MIT
#include "Exceptions.h"

#include <system_error>

namespace tessarin {

std::string SystemReason(int error) {
    return std::generic_category().message(error);
}

} // namespace tessarin
