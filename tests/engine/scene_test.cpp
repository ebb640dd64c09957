/*
 * Builds small scenes, destroys objects or changes the scene, and checks which callbacks come in
 * which order and what can still be found. Recorders on the objects write their callbacks to the
 * shared journal, which the tests filter by callback or by recorder name. Destroying has two
 * stages that most checks depend on: the call marks the objects at once, and the next frame's end
 * removes them. Raw pointers to destroyed objects are therefore good only until that frame has
 * run.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/single_instance.h"
#include "frame_loop_test.h"

namespace engine::test {
namespace {

using SceneTest = FrameLoopTest;

TEST_F(SceneTest, DestroyTakesTheSubtreeDownAtTheEndOfTheFrame) {
  GameObject* p = nullptr;
  GameObject* q = nullptr;
  GameObject* s = nullptr;
  Load([&](Scene& scene) {
    p = scene.AddRoot(GameObject::Create("P"));
    Rec(p, "P");
    q = p->AddChild("Q");
    Rec(q, "Q");
    Rec(q->AddChild("R"), "R");
    s = p->AddChild("S");
    Rec(s, "S");
  });
  journal.clear();
  GameObject::Destroy(q);
  // The mark reaches the whole subtree at once, although Destroy was called on Q only. `q` can
  // still be used here because no frame has run yet.
  EXPECT_TRUE(q->Find("R")->IsDestroyed());
  EXPECT_EQ(SceneManager::Find("P/Q/R"), q->Find("R")) << "still there until the end of the frame";

  Frames(1);
  // Parents go before their children, and an object gets its OnDisable and OnDestroy together
  // before the next object's turn. S and P appear nowhere.
  EXPECT_EQ(Only(journal, {"OnDisable", "OnDestroy"}),
            (Journal{"OnDisable Q", "OnDestroy Q", "OnDisable R", "OnDestroy R"}));
  ASSERT_EQ(p->Children().size(), 1u);
  EXPECT_EQ(p->Children()[0].get(), s);
  EXPECT_EQ(SceneManager::Find("P/Q"), nullptr);
}

TEST_F(SceneTest, ObjectAndItsParentDestroyedInOneFrameGoOnce) {
  for (bool childFirst : {true, false}) {
    SCOPED_TRACE(childFirst ? "child first" : "parent first");
    ResetEngine();
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    Load([&](Scene& scene) {
      parent = scene.AddRoot(GameObject::Create("Parent"));
      Rec(parent, "Parent");
      child = parent->AddChild("Child");
      Rec(child, "Child");
      Rec(scene.AddRoot(GameObject::Create("Bystander")), "Bystander");
    });
    GameObject::Destroy(childFirst ? child : parent);
    GameObject::Destroy(childFirst ? parent : child);
    Frames(2);
    // The order of the two calls makes no difference: the child goes with its parent's subtree,
    // after the parent and only once. The second frame would show a repeated OnDestroy.
    EXPECT_EQ(Only(journal, {"OnDestroy"}), (Journal{"OnDestroy Parent", "OnDestroy Child"}));
    ASSERT_EQ(SceneManager::ActiveScene()->Roots().size(), 1u);
    EXPECT_EQ(SceneManager::ActiveScene()->Roots()[0]->Name(), "Bystander");
  }
}

// Many siblings leave in one frame: the rest keep their order, their places
// and their steps, as do the scene's other roots.
TEST_F(SceneTest, ManySiblingsDestroyedInOneFrameLeaveTheRestInOrder) {
  GameObject* field = nullptr;
  GameObject* lone = nullptr;
  std::vector<GameObject*> points;
  Load([&](Scene& scene) {
    field = scene.AddRoot(GameObject::Create("Field"));
    for (int i = 0; i < 6; ++i) {
      points.push_back(field->AddChild("P" + std::to_string(i)));
      Rec(points.back(), "P" + std::to_string(i));
    }
    lone = scene.AddRoot(GameObject::Create("Lone"));
    Rec(lone, "Lone");
    Rec(scene.AddRoot(GameObject::Create("Last")), "Last");
  });
  journal.clear();
  // Deliberately not in sibling order, so that the expected entries P4, P1, P3 show that objects
  // go in the order of the Destroy calls.
  for (int i : {4, 1, 3}) GameObject::Destroy(points[i]);
  GameObject::Destroy(lone);
  Frames(1);
  EXPECT_EQ(Only(journal, {"OnDestroy"}), (Journal{"OnDestroy P4", "OnDestroy P1", "OnDestroy P3", "OnDestroy Lone"}));

  std::vector<std::string> left;
  for (const auto& child : field->Children()) left.push_back(child->Name());
  EXPECT_EQ(left, (std::vector<std::string>{"P0", "P2", "P5"}));
  // Indices close up after the removal: P5 had index 5, and with three siblings before it gone it
  // has 2.
  EXPECT_EQ(points[5]->SiblingIndex(), 2);
  ASSERT_EQ(SceneManager::ActiveScene()->Roots().size(), 2u);
  EXPECT_EQ(SceneManager::ActiveScene()->Roots()[1]->Name(), "Last");

  journal.clear();
  Frames(1);
  EXPECT_EQ(Only(journal, {"Update"}), (Journal{"Update P0", "Update P2", "Update P5", "Update Last"}));
}

// A component destroyed by another in the frame's pass gets no further calls
// that frame; its OnDisable and OnDestroy come at the end of it.
TEST_F(SceneTest, DestroyDuringUpdateOfAnotherComponent) {
  struct Case {
    const char* name;
    bool victimFirst;
    Journal expected;
  };
  const Case cases[] = {
      {"victim after the destroyer",
       false,
       {"Update Killer", "LateUpdate Killer", "OnDisable Victim", "OnDestroy Victim"}},
      {"victim before the destroyer",
       true,
       {"Update Victim", "Update Killer", "LateUpdate Killer", "OnDisable Victim", "OnDestroy Victim"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    Load([&](Scene& scene) {
      // The victim is created before either root is added, because the killer's hook needs its
      // pointer even when the victim joins the scene second. Root order sets the order of updates,
      // and exactly one of the two branches below moves `owned` into the scene.
      auto owned = GameObject::Create("Victim");
      GameObject* victim = owned.get();
      Rec(victim, "Victim");
      if (c.victimFirst) scene.AddRoot(std::move(owned));
      Rec(scene.AddRoot(GameObject::Create("Killer")), "Killer")->on["Update"] = [victim] {
        GameObject::Destroy(victim);
      };
      if (!c.victimFirst) scene.AddRoot(std::move(owned));
    });
    journal.clear();
    Frames(1);
    EXPECT_EQ(Only(journal, {"Update", "LateUpdate", "OnDisable", "OnDestroy"}), c.expected);
  }
}

TEST_F(SceneTest, OnDestroyThatDestroysAnotherObjectTakesItDownInTheSameFrame) {
  for (bool bySceneChange : {false, true}) {
    SCOPED_TRACE(bySceneChange ? "torn down by a scene change" : "destroyed");
    ResetEngine();
    SceneManager::Register("Next", [](Scene&) {});
    GameObject* x = nullptr;
    Load([&](Scene& scene) {
      x = scene.AddRoot(GameObject::Create("X"));
      GameObject* y = scene.AddRoot(GameObject::Create("Y"));
      Rec(y, "Y");
      GameObject* inner = y->AddChild("Inner");
      Rec(inner, "Inner");
      // X is the first root, so its hook runs while Inner still exists. In a scene change Inner
      // would go anyway as part of Y; destroying it from the hook must neither bring it forward
      // nor make its OnDestroy come twice.
      Rec(x, "X")->on["OnDestroy"] = [inner] { GameObject::Destroy(inner); };
    });
    if (bySceneChange) {
      SceneManager::LoadSceneAsync("Next");
    } else {
      GameObject::Destroy(x);
    }
    Frames(2);
    const Journal expected = bySceneChange ? Journal{"OnDestroy X", "OnDestroy Y", "OnDestroy Inner"}
                                           : Journal{"OnDestroy X", "OnDestroy Inner"};
    EXPECT_EQ(Only(journal, {"OnDestroy"}), expected);
    // After the scene change there is no Y to look up, since "Next" builds nothing; Find would
    // return null.
    if (!bySceneChange) {
      EXPECT_TRUE(SceneManager::Find("Y")->Children().empty());
    }
  }
}

TEST_F(SceneTest, DontDestroyOnLoadKeepsTheWholeTreeAcrossASceneChange) {
  GameObject* kid = nullptr;
  Load(
      [&](Scene& scene) {
        GameObject* keeper = scene.AddRoot(GameObject::Create("Keeper"));
        Rec(keeper, "Keeper");
        kid = keeper->AddChild("Kid");
        // Marking a child keeps its whole tree.
        Rec(kid, "Kid")->on["Awake"] = [&kid] { SceneManager::DontDestroyOnLoad(kid); };
        Rec(scene.AddRoot(GameObject::Create("Other")), "Other");
      },
      "First");
  SceneManager::Register("Second", [this](Scene& scene) { Rec(scene.AddRoot(GameObject::Create("Fresh")), "Fresh"); });
  journal.clear();

  auto load = SceneManager::LoadSceneAsync("Second");
  EXPECT_FALSE(load->IsDone());
  Frames(1);
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(SceneManager::ActiveScene()->Name(), "Second");
  // The old scene is torn down before the new one wakes up. Keeper and Kid have no entries here:
  // they are carried over without being disabled and enabled again.
  EXPECT_EQ(Only(journal, {"Awake", "OnEnable", "OnDisable", "OnDestroy"}),
            (Journal{"OnDisable Other", "OnDestroy Other", "Awake Fresh", "OnEnable Fresh"}));

  journal.clear();
  Frames(1);
  // Objects of the active scene update before the kept ones, although the kept ones are older.
  EXPECT_EQ(Only(journal, {"Update"}), (Journal{"Update Fresh", "Update Keeper", "Update Kid"}));
  EXPECT_EQ(SceneManager::Find("Keeper/Kid"), kid);
  EXPECT_EQ(SceneManager::Find("Other"), nullptr);
}

class Service : public Recorder, public SingleInstance<Service> {
 public:
  using Recorder::Recorder;

 protected:
  // Recorder::Awake comes first so that a rejected copy still notes its "Awake". The test below
  // expects the claim to let the first copy outlive its scene and to destroy the object of a later
  // copy.
  void Awake() override {
    Recorder::Awake();
    ClaimInstance(true);
  }
};

TEST_F(SceneTest, SingleInstanceKeepsTheFirstCopyAndClearsWhenItIsDestroyed) {
  auto withService = [this](const char* name) {
    return
        [this, name](Scene& scene) { scene.AddRoot(GameObject::Create(name))->AddComponent<Service>(name, &journal); };
  };
  Load(withService("S1"), "First");
  Service* first = Service::Instance;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "S1");

  SceneManager::Register("Second", withService("S2"));
  SceneManager::LoadSceneAsync("Second");
  Frames(1);
  EXPECT_EQ(Service::Instance, first);
  // There is no OnEnable, Start or OnDisable for S2: the extra copy is turned away in its Awake
  // and never becomes enabled.
  EXPECT_EQ(Of(journal, "S2"), (Journal{"Awake S2", "OnDestroy S2"})) << "the second copy destroys its object";
  EXPECT_EQ(SceneManager::Find("//S1"), first->gameObject());
  EXPECT_EQ(SceneManager::Find("//S2"), nullptr);

  GameObject::Destroy(first->gameObject());
  Frames(1);
  EXPECT_EQ(Service::Instance, nullptr);
}

TEST_F(SceneTest, FindByPathOrByNameAnywhere) {
  std::map<std::string, GameObject*> objects;
  Load([&](Scene& scene) {
    GameObject* b = scene.AddRoot(GameObject::Create("a"))->AddChild("b");
    objects["a/b"] = b;
    objects["a/b/c"] = b->AddChild("c");
    GameObject* hidden = scene.AddRoot(GameObject::Create("hidden"));
    hidden->SetActive(false);
    objects["hidden/x"] = hidden->AddChild("x");
    // The inactive "dup" is added first and its "y" is not in the map, so a search that simply
    // took the first match would fail the "dup/y" case.
    GameObject* inactiveDup = scene.AddRoot(GameObject::Create("dup"));
    inactiveDup->SetActive(false);
    inactiveDup->AddChild("y");
    objects["active dup/y"] = scene.AddRoot(GameObject::Create("dup"))->AddChild("y");
  });
  objects["kept/deep"] = SceneManager::PersistentScene().AddRoot(GameObject::Create("kept"))->AddChild("deep");

  struct Case {
    const char* path;
    const char* expected;  // key of the object found, or "" for none
  };
  // A path starts at a root, so "b/c" finds nothing although b has a child c. A path also reaches
  // objects under an inactive parent, but prefers an active match; a "//" name search skips them,
  // so "hidden/x" is found and "//x" is not. Both kinds search the persistent scene too.
  const Case cases[] = {
      {"a/b/c", "a/b/c"},
      {"a/b", "a/b"},
      {"a/zz", ""},
      {"b/c", ""},
      {"hidden/x", "hidden/x"},
      {"dup/y", "active dup/y"},
      {"kept/deep", "kept/deep"},
      {"//c", "a/b/c"},
      {"//deep", "kept/deep"},
      {"//x", ""},
      {"//nothing", ""},
  };
  for (const Case& c : cases) {
    // at() throws on a key missing from the map, so a mistyped key cannot pass as "none expected".
    GameObject* expected = *c.expected ? objects.at(c.expected) : nullptr;
    EXPECT_EQ(SceneManager::Find(c.path), expected) << c.path;
  }
}

}  // namespace
}  // namespace engine::test
