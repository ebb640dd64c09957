#pragma once

#include "engine/core/component.h"

namespace engine {

// Clips its subtree to its own rectangle: what lies outside is neither drawn
// nor hit by the pointer (the viewport of a scroll view).
class RectMask : public Component {};

}  // namespace engine
