#pragma once

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace engine {

// The single-instance pattern of long-lived components: the first copy
// becomes T::Instance, a later copy destroys its own object. Claim it in Awake.
template <class T>
class SingleInstance {
 public:
  static inline T* Instance = nullptr;

 protected:
  ~SingleInstance() {
    if (Instance == static_cast<T*>(this)) Instance = nullptr;
  }
  // Returns false when another copy already holds the place (this object is
  // then being destroyed). With survive, the object outlives scene changes.
  bool ClaimInstance(bool survive) {
    auto* self = static_cast<T*>(this);
    if (Instance && Instance != self) {
      GameObject::Destroy(self->gameObject());
      return false;
    }
    Instance = self;
    if (survive) SceneManager::DontDestroyOnLoad(self->gameObject());
    return true;
  }
  void ReleaseInstance() {
    if (Instance == static_cast<T*>(this)) Instance = nullptr;
  }
};

}  // namespace engine
