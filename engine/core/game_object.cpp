/*
 * Maintains the object tree: who owns whom, which objects are live in a scene, and the sibling
 * order that the frame lists sort by. Adding a child to a live object first marks the whole
 * subtree live and then refreshes it, since the refresh wakes only components of live objects.
 * Detaching reverses this by clearing the live state and syncing each component with the frame
 * lists. Sibling numbers are cached and rebuilt on demand. Destroying only marks a subtree and
 * queues live objects with the engine, so pointers to them outlast the call.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/frame_lists.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(std::string objectName) : name(std::move(objectName)) {}

GameObject::~GameObject() {
  // Children first, then components, so no component outlives its children's references to it.
  children.clear();
  // Cleared by hand because implicit destruction runs in reverse order of declaration, which would
  // delete the components before the children.
  components.clear();
}

bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent) {
    if (!o->activeSelf) return false;
  }
  return true;
}

// Compares the object's own flag, not the effective state, so switching on a child of an inactive
// parent still refreshes the subtree, though ActiveInHierarchy stays false.
void GameObject::SetActive(bool active) {
  if (activeSelf == active) return;
  activeSelf = active;
  if (live) RefreshSubtree();
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
  GameObject* raw = child.get();
  raw->parent = this;
  // Appending leaves the existing numbers alone: with three children the newcomer gets 3. If the
  // cache is already stale, this number is replaced at the next renumbering.
  raw->order = static_cast<std::uint32_t>(children.size());
  children.push_back(std::move(child));
  if (live) {
    raw->SetLive(scene);
    raw->RefreshSubtree();
  }
  return raw;
}

// Ownership passes to the caller, and dropping the result deletes the subtree. An object that is
// not a direct child gives null and changes nothing.
std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
  auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children.end()) return nullptr;
  auto owned = std::move(*it);
  children.erase(it);
  childOrderValid = false;
  owned->parent = nullptr;
  owned->Unplug();
  return owned;
}

int GameObject::SiblingIndex() const { return parent ? static_cast<int>(OrderAmongSiblings()) : 0; }

// The number is rebuilt lazily, so many removals in a row cost one renumbering at the next query.
// An object with neither parent nor scene returns whatever number it last had.
std::uint32_t GameObject::OrderAmongSiblings() const {
  if (parent) {
    if (!parent->childOrderValid) parent->NumberChildren();
  } else if (scene) {
    scene->NumberRoots();
  }
  return order;
}

void GameObject::NumberChildren() const {
  for (std::size_t i = 0; i < children.size(); ++i) children[i]->order = static_cast<std::uint32_t>(i);
  childOrderValid = true;
}

void GameObject::Unplug() {
  FrameLists::Instance().OrderChanged();
  // A destroyed tree is already out of the lists and about to be deleted.
  if (!live || destroyed) return;
  // Must precede the syncing below: Sync reads the live flag, and with it false takes the
  // components out of the start and step lists.
  SetLive(nullptr);
  std::vector<GameObject*> objects;
  CollectSubtree(objects);
  for (auto* o : objects) {
    for (auto& c : o->components) FrameLists::Instance().Sync(*c);
  }
}

void GameObject::SetSiblingIndex(int index) {
  if (!parent) return;
  auto& siblings = parent->children;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
  auto owned = std::move(*it);
  siblings.erase(it);
  parent->childOrderValid = false;
  FrameLists::Instance().OrderChanged();
  // The index counts positions after the removal. Moving A to 1 in [A, B, C] leaves [B, C], then
  // gives [B, A, C]. A negative index or one past the end puts the object last.
  if (index < 0 || static_cast<std::size_t>(index) >= siblings.size()) {
    siblings.push_back(std::move(owned));
  } else {
    siblings.insert(siblings.begin() + index, std::move(owned));
  }
}

GameObject* GameObject::FindChild(std::string_view childName) const {
  for (const auto& c : children) {
    if (c->name == childName) return c.get();
  }
  return nullptr;
}

// For "a/b" the loop looks up "a" here, then "b" below it, and gives null at the first missing
// name. An empty path returns this object itself.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* current = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    auto segment = path.substr(0, slash);
    current = current->FindChild(segment);
    if (!current) return nullptr;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(current);
}

std::string GameObject::Path() const {
  std::string path = name;
  for (const GameObject* o = parent; o; o = o->parent) path = o->name + "/" + path;
  return path;
}

GameObject* GameObject::Root() {
  GameObject* o = this;
  while (o->parent) o = o->parent;
  return o;
}

void GameObject::Attach(std::unique_ptr<Component> component, std::uint8_t* typeIdleSteps) {
  component->gameObject_ = this;
  component->typeIdleSteps_ = typeIdleSteps;
  // The position at insertion orders components of one object in the frame lists, so it has to be
  // set before the push and before Refresh can list the component.
  component->index_ = static_cast<std::uint32_t>(components.size());
  // Room for the few components an object usually has, in one allocation.
  if (components.capacity() == 0) components.reserve(4);
  Component* raw = component.get();
  components.push_back(std::move(component));
  if (live) raw->Refresh();
}

// Only sets flags, over the whole subtree, and runs no callbacks, so every object is consistent
// before the refresh that follows.
void GameObject::SetLive(Scene* liveScene) {
  live = liveScene != nullptr;
  scene = liveScene;
  for (auto& c : children) c->SetLive(liveScene);
}

void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
  out.push_back(this);
  for (auto& c : children) c->CollectSubtree(out);
}

void GameObject::CollectComponents(std::vector<Component*>& out) const {
  for (const auto& c : components) out.push_back(c.get());
  for (const auto& child : children) child->CollectComponents(out);
}

void GameObject::TakeTornDown(std::vector<std::unique_ptr<GameObject>>& from,
                              std::vector<std::unique_ptr<GameObject>>& out) {
  std::size_t kept = 0;
  for (auto& o : from) {
    if (o->tornDown) {
      out.push_back(std::move(o));
    } else {
      // Survivors slide down over the gaps: from [A, B, C] with B torn down, C moves to slot 1 and
      // the size becomes 2. Before the first gap an element is moved onto itself, which unique_ptr
      // tolerates.
      from[kept++] = std::move(o);
    }
  }
  from.resize(kept);
}

namespace {

// One buffer for every refresh: a nested refresh (an Awake attaching a tree)
// works above the outer one's part and gives it back when done.
struct RefreshScratch {
  std::vector<Component*>& items;
  std::size_t begin;
  explicit RefreshScratch(std::vector<Component*>& buffer) : items(buffer), begin(buffer.size()) {}
  // Shrinks back to the starting size even when an exception leaves the refresh, so the outer
  // refresh finds its own entries untouched.
  ~RefreshScratch() { items.resize(begin); }
  RefreshScratch(const RefreshScratch&) = delete;
  RefreshScratch& operator=(const RefreshScratch&) = delete;
};

std::vector<Component*>& RefreshBuffer() {
  static std::vector<Component*> buffer;
  return buffer;
}

}  // namespace

void GameObject::RefreshSubtree() {
  RefreshScratch scratch(RefreshBuffer());
  CollectComponents(scratch.items);
  const std::size_t end = scratch.items.size();
  // Every Awake of the tree before any OnEnable of it. Indices, not
  // iterators: a nested refresh may grow the buffer.
  for (std::size_t i = scratch.begin; i < end; ++i) {
    Component* c = scratch.items[i];
    // Tested just before each call rather than while collecting, because an earlier Awake may have
    // deactivated or destroyed this object.
    if (!c->awoken_ && !c->destroyed_ && c->gameObject_->live && !c->gameObject_->destroyed &&
        c->gameObject_->ActiveInHierarchy()) {
      // Set before the call, so a nested refresh started from within Awake does not wake the
      // component a second time.
      c->awoken_ = true;
      RunGuarded(*c, [c] { c->Awake(); });
    }
  }
  for (std::size_t i = scratch.begin; i < end; ++i) scratch.items[i]->Refresh();
}

void GameObject::MarkDestroyed() {
  destroyed = true;
  for (auto& c : children) c->MarkDestroyed();
}

void GameObject::Destroy(GameObject* object) {
  // The flag covers the whole subtree, so a repeated call, or one on a descendant of a destroyed
  // object, is ignored and queues nothing.
  if (!object || object->destroyed) return;
  object->MarkDestroyed();
  if (object->live) Engine::Instance().QueueDestroy(object);
}

}  // namespace engine
