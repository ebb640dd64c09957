/*
 * Keeps the application's scenes in one shared table and swaps them. LoadSceneAsync only parks a
 * request there; ProcessPendingLoad later tears down the active scene, builds the new one while it
 * is not yet live, starts it with GoLive and then completes the load. The persistent scene is
 * created on first use, stays across loads and receives the trees that DontDestroyOnLoad moves out
 * of other scenes.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <map>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/frame_lists.h"
#include "engine/core/log.h"

namespace engine {
namespace {

struct Scenes {
  std::map<std::string, SceneManager::Builder> builders;
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> persistent;
  std::shared_ptr<SceneLoad> pending;
  // Loads asked for while another was pending: they end with the one that happens.
  std::vector<std::shared_ptr<SceneLoad>> superseded;
};

Scenes& SceneTable() {
  static Scenes scenes;
  return scenes;
}

// Searches depth first, parent before children. An inactive object ends the search of its whole
// branch.
GameObject* FindByName(GameObject* o, std::string_view name) {
  if (!o->ActiveSelf()) return nullptr;
  if (o->Name() == name) return o;
  for (const auto& c : o->Children()) {
    if (auto* found = FindByName(c.get(), name)) return found;
  }
  return nullptr;
}

}  // namespace

Scene::~Scene() = default;

GameObject* Scene::AddRoot(std::unique_ptr<GameObject> root) {
  GameObject* raw = root.get();
  raw->order = static_cast<std::uint32_t>(roots_.size());
  roots_.push_back(std::move(root));
  // A scene still being built is not live: its roots only collect here, and GoLive starts them
  // together.
  if (live_) {
    raw->SetLive(this);
    raw->RefreshSubtree();
  }
  return raw;
}

// Renumbers only after a root was taken out: if orders 0 and 2 remain, the second becomes 1.
void Scene::NumberRoots() const {
  if (rootOrderValid_) return;
  for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->order = static_cast<std::uint32_t>(i);
  rootOrderValid_ = true;
}

// For "A/B/C" the root name is "A" and the rest "B/C"; without a slash the root itself is the
// match. Roots can share a name, so the search goes on past an inactive match and returns the
// first of those only when no active one turns up.
GameObject* Scene::Find(std::string_view path) const {
  auto slash = path.find('/');
  auto first = path.substr(0, slash);
  auto rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  GameObject* inactiveMatch = nullptr;
  for (const auto& r : roots_) {
    if (r->Name() != first) continue;
    GameObject* found = rest.empty() ? r.get() : r->Find(rest);
    if (!found) continue;
    if (found->ActiveInHierarchy()) return found;
    if (!inactiveMatch) inactiveMatch = found;
  }
  return inactiveMatch;
}

void Scene::GoLive() {
  // Set first, so that a root added by an Awake below starts at once in AddRoot.
  live_ = true;
  // An Awake can add roots or move them to the persistent scene, so the walk uses a copy of the
  // list.
  std::vector<GameObject*> roots;
  for (auto& r : roots_) roots.push_back(r.get());
  for (auto* r : roots) r->SetLive(this);
  // Every Awake of the scene before any OnEnable.
  std::vector<GameObject*> objects;
  for (auto* r : roots) r->CollectSubtree(objects);
  std::vector<Component*> components;
  for (auto* o : objects) {
    for (auto& c : o->Components()) components.push_back(c.get());
  }
  for (auto* c : components) {
    GameObject* go = c->gameObject();
    // An earlier Awake may have destroyed or deactivated this object. The flag is set before the
    // call, so that a nested pass does not wake the component twice.
    if (!c->awoken_ && !c->destroyed_ && !go->IsDestroyed() && go->ActiveInHierarchy()) {
      c->awoken_ = true;
      RunGuarded(*c, [c] { c->Awake(); });
    }
  }
  for (auto* c : components) c->Refresh();
}

void SceneManager::Register(const std::string& name, Builder build) { SceneTable().builders[name] = std::move(build); }

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(const std::string& name) {
  auto& s = SceneTable();
  auto load = std::make_shared<SceneLoad>();
  load->sceneName = name;
  // An unknown name gives a load that is already done, so awaiting it does not hang, and a pending
  // load stays in place.
  if (!s.builders.contains(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
    load->done.Complete();
    return load;
  }
  if (s.pending) s.superseded.push_back(std::move(s.pending));
  s.pending = load;
  return load;
}

Scene* SceneManager::ActiveScene() { return SceneTable().active.get(); }

Scene& SceneManager::PersistentScene() {
  auto& s = SceneTable();
  if (!s.persistent) {
    s.persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    // Live from creation, so roots added to it start at once.
    s.persistent->live_ = true;
  }
  return *s.persistent;
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  GameObject* root = object->Root();
  Scene* from = root->GetScene();
  Scene& persistent = PersistentScene();
  if (from == &persistent || !from) return;
  auto& roots = from->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == root; });
  if (it == roots.end()) return;
  // Moved, not unplugged: its components keep running, now after the active scene's.
  auto owned = std::move(*it);
  // The slot was emptied by the move, so erasing it does not destroy the tree.
  roots.erase(it);
  from->rootOrderValid_ = false;
  FrameLists::Instance().OrderChanged();
  root->order = static_cast<std::uint32_t>(persistent.roots_.size());
  persistent.roots_.push_back(std::move(owned));
  root->SetLive(&persistent);
}

GameObject* SceneManager::Find(std::string_view path) {
  if (path.starts_with("//")) {
    auto name = path.substr(2);
    for (Scene* scene : LoadedScenes()) {
      for (const auto& r : scene->Roots()) {
        if (auto* found = FindByName(r.get(), name)) return found;
      }
    }
    return nullptr;
  }
  GameObject* inactive = nullptr;
  for (Scene* scene : LoadedScenes()) {
    if (auto* found = scene->Find(path)) {
      if (found->ActiveInHierarchy()) return found;
      if (!inactive) inactive = found;
    }
  }
  return inactive;
}

std::vector<Scene*> SceneManager::LoadedScenes() {
  std::vector<Scene*> scenes;
  if (auto* a = ActiveScene()) scenes.push_back(a);
  scenes.push_back(&PersistentScene());
  return scenes;
}

bool SceneManager::LoadPending() { return static_cast<bool>(SceneTable().pending); }

void SceneManager::ProcessPendingLoad() {
  auto& s = SceneTable();
  if (!s.pending) return;
  // Taken out before the teardown, so that a load requested by code running below stays pending
  // for the next call.
  auto load = std::move(s.pending);
  s.pending.reset();
  if (s.active) {
    std::vector<GameObject*> roots;
    for (auto& r : s.active->Roots()) roots.push_back(r.get());
    Engine::Instance().TearDown(roots);
    s.active.reset();
  }
  s.active = std::make_unique<Scene>(load->sceneName);
  s.builders[load->sceneName](*s.active);
  s.active->GoLive();
  load->done.Complete();
  // Waiters on replaced loads wake too, although the scene they asked for was not built.
  for (auto& earlier : s.superseded) earlier->done.Complete();
  s.superseded.clear();
}

void SceneManager::UnloadAll() {
  auto& s = SceneTable();
  // These loads are dropped without being completed, so their waiters are not resumed here.
  s.pending.reset();
  s.superseded.clear();
  for (auto* scene : {s.active.get(), s.persistent.get()}) {
    if (!scene) continue;
    std::vector<GameObject*> roots;
    for (auto& r : scene->Roots()) roots.push_back(r.get());
    Engine::Instance().TearDown(roots);
  }
  s.active.reset();
  s.persistent.reset();
}

}  // namespace engine
