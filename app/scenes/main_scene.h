#pragma once

#include "engine/core/scene.h"

namespace app {

// The main scene: the pages, the overlay panels and the back key.
void BuildMainScene(engine::Scene& scene);

}  // namespace app
