#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"

namespace engine {

// Data that builds an object tree. Building runs no behaviour; the copy's
// lifecycle starts once it is attached, whole, under a live parent.
class ObjectTemplate {
 public:
  using Builder = std::function<std::unique_ptr<GameObject>()>;

  ObjectTemplate() = default;
  explicit ObjectTemplate(Builder build) : build_(std::move(build)) {}

  explicit operator bool() const { return static_cast<bool>(build_); }
  std::unique_ptr<GameObject> Build() const { return build_(); }
  // Builds a copy and attaches it as the last child of the parent.
  GameObject* Instantiate(GameObject* parent) const { return parent->AddChild(Build()); }
  template <class T>
  T* Instantiate(GameObject* parent) const {
    return Instantiate(parent)->GetComponent<T>();
  }

 private:
  Builder build_;
};

}  // namespace engine
