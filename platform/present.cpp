#include "platform/present.hpp"

namespace platform {

// Placeholder until the window's presenter is in place.
void PublishFrame() {}

}  // namespace platform
