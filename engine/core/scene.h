#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/completion.h"
#include "engine/core/game_object.h"

namespace engine {

// A scene: an ordered list of root objects.
class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();
  const std::string& Name() const { return name_; }
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }

  // Adds a root; its lifecycle starts at once when the scene is live.
  GameObject* AddRoot(std::unique_ptr<GameObject> root);
  // An object by path: "Root/Child/…".
  GameObject* Find(std::string_view path) const;
  bool IsLive() const { return live_; }

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class Engine;
  void GoLive();
  void NumberRoots() const;

  std::string name_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  bool live_ = false;
  mutable bool rootOrderValid_ = true;
  bool detachPending_ = false;
};

// A scene load in progress; done once the new scene has started.
struct SceneLoad {
  std::string sceneName;
  Completion done;
  bool IsDone() const { return done.IsDone(); }
};

// The scenes of the application, built by registered functions. Loading is
// asynchronous: the current scene is torn down and the new one built at the
// end of the frame. Objects marked to survive live in the persistent scene.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  static void Register(const std::string& name, Builder build);
  static std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);
  static Scene* ActiveScene();
  static Scene& PersistentScene();
  // Moves a root object (or the root of the given object's tree) into the persistent scene.
  static void DontDestroyOnLoad(GameObject* object);
  // Looks in the active scene, then the persistent one. A path that starts
  // with "//" names the first active object of that name anywhere.
  static GameObject* Find(std::string_view path);
  static std::vector<Scene*> LoadedScenes();

  // Called by the frame loop at the end of each frame.
  static void ProcessPendingLoad();
  static bool LoadPending();
  static void UnloadAll();
};

}  // namespace engine
