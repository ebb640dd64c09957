#pragma once

namespace app {

inline constexpr const char* StartSceneName = "StartScene";
inline constexpr const char* MainSceneName = "MainScene";

// Registers the two scenes of the application with the scene manager.
void RegisterScenes();

}  // namespace app
