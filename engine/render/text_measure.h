#pragma once

#include <string_view>

#include "engine/core/geometry.h"

namespace engine {

// The size a text takes when drawn, in the units of its font size: what a
// screen sizes a long text's area by. The same font and word wrapping as the
// renderer's; wrapWidth 0 keeps every paragraph on one line. Main thread only.
Vec2 MeasureText(std::string_view text, float fontSize, float wrapWidth);

}  // namespace engine
