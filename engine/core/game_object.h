#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/small_blocks.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class Scene;

// A node of the scene tree: a name, an active flag, ordered children, a
// transform, an optional screen rectangle and components. Children and
// components are owned by their object. An object built outside a scene is
// inert; behaviour starts when it is attached to a live tree (see component.h
// for the lifecycle order).
class GameObject {
 public:
  explicit GameObject(std::string objectName);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  // Built and torn down by the thousand (a listening's field): kept in SmallBlocks.
  static void* operator new(std::size_t size) { return SmallBlocks::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { SmallBlocks::Release(block, size); }
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* block, std::align_val_t align) noexcept { ::operator delete(block, align); }

  static std::unique_ptr<GameObject> Create(std::string name) { return std::make_unique<GameObject>(std::move(name)); }

  const std::string& Name() const { return name; }
  void SetName(std::string newName) { name = std::move(newName); }

  bool ActiveSelf() const { return activeSelf; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  GameObject* Parent() const { return parent; }
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return children; }
  // Attaches the child as the last one; starts its lifecycle when this object is live.
  GameObject* AddChild(std::unique_ptr<GameObject> child);
  // Room for this many children, so a field of thousands added one by one is not moved as it grows.
  void ReserveChildren(std::size_t count) { children.reserve(count); }
  // Creates an empty child.
  GameObject* AddChild(std::string childName) { return AddChild(Create(std::move(childName))); }
  std::unique_ptr<GameObject> DetachChild(GameObject* child);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);

  // The first child of that name, or none.
  GameObject* FindChild(std::string_view childName) const;
  // A "/"-separated path of child names below this object.
  GameObject* Find(std::string_view path) const;
  // Names from the scene root down to this object, joined by "/".
  std::string Path() const;
  GameObject* Root();

  Transform transform;
  std::optional<RectTransform> rect;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component), &idleStepsOfType<T>);
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* t = GetComponent<T>(); t && (includeInactive || ActiveInHierarchy())) return t;
    for (const auto& child : children) {
      if (!includeInactive && !child->ActiveSelf()) continue;
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : components) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (const auto& child : children) child->GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent) {
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

  // Destroys the object and its subtree at the end of the frame.
  static void Destroy(GameObject* object);
  bool IsDestroyed() const { return destroyed; }
  // In a scene that has started (not a tree under construction).
  bool IsLive() const { return live; }
  Scene* GetScene() const { return scene; }

 private:
  friend class Component;
  friend class Scene;
  friend class SceneManager;
  friend class Engine;
  friend class FrameLists;

  // The frame steps found empty for a type, learnt from its first instance.
  template <class T>
  static inline std::uint8_t idleStepsOfType = 0;

  void Attach(std::unique_ptr<Component> component, std::uint8_t* typeIdleSteps);
  // Moves the torn-down objects of the list to `out`, keeping the others in
  // order: one pass, however many leave at once.
  static void TakeTornDown(std::vector<std::unique_ptr<GameObject>>& from,
                           std::vector<std::unique_ptr<GameObject>>& out);
  // The index among the siblings (or the scene's roots), renumbered only
  // after a removal or a move, so lists of thousands stay cheap to edit.
  std::uint32_t OrderAmongSiblings() const;
  void NumberChildren() const;
  // Leaves the frame: the subtree is out of the tree until attached again.
  void Unplug();
  void SetLive(Scene* liveScene);
  // Brings every component of the subtree to the state its flags call for.
  void RefreshSubtree();
  void CollectSubtree(std::vector<GameObject*>& out);
  void CollectComponents(std::vector<Component*>& out) const;
  void MarkDestroyed();

  std::string name;
  bool activeSelf = true;
  bool live = false;
  bool destroyed = false;
  GameObject* parent = nullptr;
  Scene* scene = nullptr;
  mutable std::uint32_t order = 0;
  mutable bool childOrderValid = true;
  // Marks of an end-of-frame tear-down, so a field of thousands needs no lookups.
  enum class TearDownMark : std::uint8_t { None, Queued, Taken };
  TearDownMark tearDownMark = TearDownMark::None;
  bool tornDown = false;
  bool detachPending = false;
  std::vector<std::unique_ptr<GameObject>> children;
  std::vector<std::unique_ptr<Component>> components;
};

}  // namespace engine
