#pragma once
// What a key pressed on the page means to the controls, by the browser's
// names for it (KeyboardEvent.key, then .code): the same keys as the
// window's, a printable key read as the terminal's byte of it.
#include <string_view>

#include "platform/controls.hpp"

namespace platform {

ControlKey PageControlKey(std::string_view key, std::string_view code);

}  // namespace platform
