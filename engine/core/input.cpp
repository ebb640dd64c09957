#include "engine/core/input.h"

namespace engine {
namespace {
bool backKeyUp = false;
}

bool Input::BackKeyUp() { return backKeyUp; }
void Input::PressBack() { backKeyUp = true; }
void Input::EndFrame() { backKeyUp = false; }

}  // namespace engine
