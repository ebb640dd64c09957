#include "platform/haptics.h"

namespace platform {

void Haptics::LightTap() {}

}  // namespace platform
