/*
 * Runs small scenes through the engine's frame loop and checks the order of component callbacks.
 * Load builds a scene, Rec attaches a recorder that writes its callbacks into the shared journal,
 * and Frames advances the loop; a test then compares the journal, often cleared just before, with
 * the exact lines expected. Recorders can also run a hook on a named callback, which is how tests
 * enable, attach or throw in the middle of a frame. The final test sets the journal aside and
 * counts how many frames pass during a real HTTP transfer.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/awaitables.h"
#include "engine/core/error.h"
#include "engine/core/object_template.h"
#include "engine/core/routine.h"
#include "engine/net/http_client.h"
#include "frame_loop_test.h"

namespace engine::test {
namespace {

using LifecycleTest = FrameLoopTest;

// Objects are visited depth first, a parent before its children, which puts B between A and C
// although C is a root. Awake finishes for the whole scene before the first OnEnable, so an
// OnEnable may rely on every other active object being awake.
TEST_F(LifecycleTest, SceneAwakesWholeThenRunsItsFirstFrameInPhaseOrder) {
  Load([this](Scene& scene) {
    GameObject* a = scene.AddRoot(GameObject::Create("A"));
    Rec(a, "A");
    Rec(a->AddChild("B"), "B");
    Rec(scene.AddRoot(GameObject::Create("C")), "C");
  });
  EXPECT_EQ(journal, (Journal{"Awake A", "Awake B", "Awake C", "OnEnable A", "OnEnable B", "OnEnable C"}));

  journal.clear();
  Frames(1);  // 2/60 s of frame time so far: one fixed step
  // Start does not run while the scene loads but in its first frame. Each phase then passes over
  // all objects before the next begins.
  EXPECT_EQ(journal, (Journal{"Start A", "Start B", "Start C", "FixedUpdate A", "FixedUpdate B", "FixedUpdate C",
                              "Update A", "Update B", "Update C", "LateUpdate A", "LateUpdate B", "LateUpdate C"}));
}

TEST_F(LifecycleTest, TemplateCopyAwakesWholeBeforeAnyOnEnable) {
  GameObject* holder = nullptr;
  Load([&](Scene& scene) { holder = scene.AddRoot(GameObject::Create("Holder")); });
  ObjectTemplate card([this] {
    auto root = GameObject::Create("Card");
    Rec(root.get(), "Card");
    GameObject* row = root->AddChild("Row");
    Rec(row, "Row");
    GameObject* hidden = row->AddChild("Hidden");
    // Switched off before its recorder is added, so the copy reaches the scene with a component
    // that has not been awoken.
    hidden->SetActive(false);
    Rec(hidden, "Hidden");
    return root;
  });

  GameObject* copy = card.Instantiate(holder);
  // Holder has no recorder and Load wrote nothing, so these lines come from Instantiate alone,
  // before any frame has run.
  EXPECT_EQ(journal, (Journal{"Awake Card", "Awake Row", "OnEnable Card", "OnEnable Row"}));

  journal.clear();
  // The first activation makes up for the missed Awake and runs OnEnable at once, inside
  // SetActive.
  copy->Find("Row/Hidden")->SetActive(true);
  EXPECT_EQ(journal, (Journal{"Awake Hidden", "OnEnable Hidden"}));

  journal.clear();
  Frames(1);
  // Hidden starts in the same pass as the others, although it was awoken later.
  EXPECT_EQ(Only(journal, {"Start", "Update"}),
            (Journal{"Start Card", "Start Row", "Start Hidden", "Update Card", "Update Row", "Update Hidden"}));
}

TEST_F(LifecycleTest, AwakeThatAttachesAnotherTreeKeepsBothTreesInOrder) {
  GameObject* holder = nullptr;
  Load([&](Scene& scene) { holder = scene.AddRoot(GameObject::Create("Holder")); });
  ObjectTemplate inner([this] {
    auto root = GameObject::Create("Inner");
    Rec(root.get(), "Inner");
    Rec(root->AddChild("InnerChild"), "InnerChild");
    return root;
  });
  ObjectTemplate outer([&, this] {
    auto root = GameObject::Create("Outer");
    // Attaches a second tree while the first is only half awake: Outer has run its Awake,
    // OuterChild has not.
    Rec(root.get(), "Outer")->on["Awake"] = [&] { inner.Instantiate(holder); };
    Rec(root->AddChild("OuterChild"), "OuterChild");
    return root;
  });

  outer.Instantiate(holder);
  // The inner tree goes through Awake and OnEnable completely within its own Instantiate. Only
  // then does the outer pass resume with OuterChild, and the OnEnable calls of the outer tree
  // still wait for all of its Awakes.
  EXPECT_EQ(journal, (Journal{"Awake Outer", "Awake Inner", "Awake InnerChild", "OnEnable Inner", "OnEnable InnerChild",
                              "Awake OuterChild", "OnEnable Outer", "OnEnable OuterChild"}));
}

// Only lifecycle calls, no Start and no steps: nothing for the frame to do.
class Quiet : public Component {
 public:
  explicit Quiet(Journal* journal) : journal_(journal) {}

 protected:
  void OnEnable() override { journal_->push_back("OnEnable"); }
  void OnDisable() override { journal_->push_back("OnDisable"); }

 private:
  // Borrowed, not owned: the test's journal must outlive the component.
  Journal* journal_;
};

// An Update and nothing else: its Start is empty but still comes first.
class UpdateOnly : public Component {
 public:
  UpdateOnly(std::string name, Journal* journal) : name_(std::move(name)), journal_(journal) {}

 protected:
  void Update() override { journal_->push_back("Update " + name_); }

 private:
  std::string name_;
  Journal* journal_;
};

TEST_F(LifecycleTest, ATypeWithNothingToRunStaysOutOfTheFrameLists) {
  GameObject* holder = nullptr;
  GameObject* late = nullptr;
  bool switchOn = false;
  Load([&](Scene& scene) {
    holder = scene.AddRoot(GameObject::Create("Holder"));
    holder->AddComponent<Quiet>(&journal);
    holder->AddComponent<UpdateOnly>("Early", &journal);
    late = scene.AddRoot(GameObject::Create("Late"));
    late->SetActive(false);
    late->AddComponent<UpdateOnly>("Late", &journal);
    // The hook reads switchOn on every fixed step and does nothing until the test sets it, so Late
    // stays inactive through the warm-up frames.
    Rec(scene.AddRoot(GameObject::Create("Switch")), "Switch")->on["FixedUpdate"] = [&] {
      if (switchOn) late->SetActive(true);
    };
  });
  Frames(2);  // the first copies show what their types leave empty
  ASSERT_EQ(FrameLists::Instance().Size(FrameLists::Start), 0u);

  journal.clear();
  // A second component of a type already seen to have no Start. It is enabled and gets its
  // OnEnable, yet must not enter the list of pending Starts.
  auto* quiet = holder->AddChild("More")->AddComponent<Quiet>(&journal);
  EXPECT_EQ(journal, (Journal{"OnEnable"}));
  EXPECT_TRUE(quiet->IsActiveAndEnabled());
  EXPECT_EQ(FrameLists::Instance().Size(FrameLists::Start), 0u);
  quiet->SetEnabled(false);
  EXPECT_EQ(journal, (Journal{"OnEnable", "OnDisable"}));

  // Enabled before this frame's Update pass, yet not started: it waits for the next frame.
  switchOn = true;
  // Frame time reaches 4/60 s, about 0.067, so the third step of 0.02 s falls into this frame and
  // runs the hook. The frame's Start pass is over by then, so Late must skip the Update pass
  // although its own Start is empty.
  Frames(1);
  EXPECT_EQ(Count(journal, "Update Late"), 0);
  Frames(1);
  EXPECT_EQ(Count(journal, "Update Late"), 1);
}

TEST_F(LifecycleTest, ComponentAddedToAnInactiveObjectWakesWhenItBecomesActive) {
  GameObject* box = nullptr;
  Load([&](Scene& scene) {
    box = scene.AddRoot(GameObject::Create("Box"));
    box->SetActive(false);
  });
  // Adding the component to an inactive object must write nothing, not even an Awake, and the
  // following frame must not change that.
  Rec(box, "Late");
  Frames(1);
  EXPECT_TRUE(journal.empty());

  box->SetActive(true);
  EXPECT_EQ(journal, (Journal{"Awake Late", "OnEnable Late"}));
  Frames(1);
  EXPECT_EQ(Only(journal, {"Start", "Update"}), (Journal{"Start Late", "Update Late"}));
}

// A panel that turns itself off in its Awake.
class TurnsOffInAwake : public Recorder {
 public:
  TurnsOffInAwake(Journal* journal, void (*turnOff)(Recorder*)) : Recorder("Panel", journal), turnOff_(turnOff) {}

 protected:
  // Records first and turns off afterwards, so "Awake Panel" is in the journal whichever way the
  // panel turns itself off.
  void Awake() override {
    Recorder::Awake();
    turnOff_(this);
  }

 private:
  void (*turnOff_)(Recorder*);
};

// A panel that hides or disables itself in Awake is awoken but never enabled,
// whether it arrives with the scene or is added to a live object.
TEST_F(LifecycleTest, AwakeThatTurnsItselfOffPreventsOnEnable) {
  struct Case {
    const char* name;
    bool withScene;
    void (*turnOff)(Recorder*);
  };
  // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
  const Case cases[] = {
      {"deactivates its object, attached with the scene", true, [](Recorder* r) { r->gameObject()->SetActive(false); }},
      {"deactivates its object, added to a live object", false, [](Recorder* r) { r->gameObject()->SetActive(false); }},
      {"disables itself, attached with the scene", true, [](Recorder* r) { r->SetEnabled(false); }},
      {"disables itself, added to a live object", false, [](Recorder* r) { r->SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The comparison below is with the entire journal, so each case needs an empty one as well as
    // a fresh engine.
    ResetEngine();
    GameObject* panel = nullptr;
    Load([&](Scene& scene) {
      panel = scene.AddRoot(GameObject::Create("Panel"));
      if (c.withScene) panel->AddComponent<TurnsOffInAwake>(&journal, c.turnOff);
    });
    // The object is already live here, so Awake, and with it the turning off, runs during the call
    // that adds the component.
    if (!c.withScene) panel->AddComponent<TurnsOffInAwake>(&journal, c.turnOff);
    // Two frames give a Start or Update that was wrongly scheduled the chance to show up.
    Frames(2);
    EXPECT_EQ(journal, (Journal{"Awake Panel"}));
  }
}

// However a component comes to be enabled in the middle of a frame, its Start
// comes before its first FixedUpdate, Update and LateUpdate, and only once.
TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdateOfALateEnabledComponent) {
  struct Case {
    const char* name;
    const char* enablerEvent;
    bool byActivation;  // else by SetEnabled
    bool lateFirst;     // the late component comes before its enabler in the frame's order
  };
  const Case cases[] = {
      {"enabled by an earlier component's Update", "Update", false, false},
      {"enabled by a later component's Start", "Start", false, true},
      {"activated by a later component's Start", "Start", true, true},
      {"activated by a FixedUpdate", "FixedUpdate", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngine();
    GameObject* late = nullptr;
    Recorder* lateRecorder = nullptr;
    Load([&](Scene& scene) {
      GameObject* root = scene.AddRoot(GameObject::Create("Root"));
      // Called either before or after A is added, which puts the late component on one side or the
      // other of its enabler in tree order.
      auto addLate = [&] {
        late = root->AddChild("L");
        lateRecorder = Rec(late, "L");
        // Turned off while the scene is still being built. Deactivating the object also holds back
        // its Awake, while disabling only the component does not.
        if (c.byActivation) {
          late->SetActive(false);
        } else {
          lateRecorder->SetEnabled(false);
        }
      };
      if (c.lateFirst) addLate();
      Recorder* enabler = Rec(root->AddChild("A"), "A");
      if (!c.lateFirst) addLate();
      // Runs in later frames, after the function that builds the scene has returned. The variables
      // it refers to belong to the loop body and are still alive then.
      enabler->on[c.enablerEvent] = [&, byActivation = c.byActivation] {
        if (byActivation) {
          late->SetActive(true);
        } else {
          lateRecorder->SetEnabled(true);
        }
      };
    });
    Frames(3);
    // Turned off; an enabler that runs every frame turns it on again: no second Start.
    if (c.byActivation) {
      late->SetActive(false);
    } else {
      lateRecorder->SetEnabled(false);
    }
    // With an Update or FixedUpdate as enabler the component comes back on in these frames. With a
    // Start as enabler it stays off, since that Start does not run again.
    Frames(3);

    // Awake and OnEnable are filtered out, so the first remaining line shows whether any step ran
    // ahead of Start.
    const Journal lines = Only(Of(journal, "L"), {"Start", "FixedUpdate", "Update", "LateUpdate"});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Start L");
    EXPECT_EQ(Count(lines, "Start L"), 1);
    // Two and not three: the frame that enables the component may already be past its Update.
    EXPECT_GE(Count(lines, "Update L"), 2);
  }
}

TEST_F(LifecycleTest, FixedUpdateStepsEveryFiftiethOfASecondOfFrameTime) {
  // The scene starts at the end of frame 1; n frames later frame time is (n + 1)/60 s.
  struct Case {
    int frames;
    long steps;
  };
  // After 1 frame the time is 2/60 s, about 0.033, which holds one step of 0.02 s. The counts 5,
  // 59 and 599 end exactly on a step, at 0.1 s, 1 s and 10 s, where a small rounding error would
  // lose the last one; 600/60 s must give 500 steps.
  for (Case c : {Case{1, 1}, Case{5, 5}, Case{59, 50}, Case{599, 500}}) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames");
    ResetEngine();
    Load([this](Scene& scene) { Rec(scene.AddRoot(GameObject::Create("A")), "A"); });
    Frames(c.frames);
    EXPECT_EQ(Count(journal, "FixedUpdate A"), c.steps);
  }
}

TEST_F(LifecycleTest, SetActiveOfAnAncestorEnablesWhatIsActiveInHierarchy) {
  GameObject* p = nullptr;
  GameObject* q = nullptr;
  Load([&](Scene& scene) {
    p = scene.AddRoot(GameObject::Create("P"));
    Rec(p, "P");
    q = p->AddChild("Q");
    Rec(q, "Q");
    GameObject* r = q->AddChild("R");
    Rec(r, "R");
    // A second recorder on R, disabled by itself. It must stay silent through all the switching
    // below, since activating an object does not enable its disabled components.
    Rec(r, "Off")->SetEnabled(false);
  });
  struct Step {
    const char* name;
    GameObject* object;
    bool active;
    Journal expected;
  };
  // Each step starts from the state the one before left, so the order matters. Turning P off
  // reports only P because Q and R are off already, and turning Q on under an inactive P reports
  // nothing until P returns.
  const Step steps[] = {
      {"Q off", q, false, {"OnDisable Q", "OnDisable R"}},
      {"P off", p, false, {"OnDisable P"}},
      {"Q on while P is off", q, true, {}},
      {"P on", p, true, {"OnEnable P", "OnEnable Q", "OnEnable R"}},
  };
  for (const Step& s : steps) {
    journal.clear();
    s.object->SetActive(s.active);
    EXPECT_EQ(journal, s.expected) << s.name;
  }
}

TEST_F(LifecycleTest, OnDestroyRunsAtTheEndOfTheFrameForAwokenComponentsOnly) {
  GameObject* a = nullptr;
  GameObject* inactive = nullptr;
  GameObject* disabled = nullptr;
  Load([&](Scene& scene) {
    a = scene.AddRoot(GameObject::Create("A"));
    Rec(a, "A");
    inactive = scene.AddRoot(GameObject::Create("B"));
    inactive->SetActive(false);
    Rec(inactive, "B");
    disabled = scene.AddRoot(GameObject::Create("C"));
    Rec(disabled, "C")->SetEnabled(false);
  });
  // A disabled component on an active object is awoken, not enabled.
  EXPECT_EQ(journal, (Journal{"Awake A", "Awake C", "OnEnable A"}));

  journal.clear();
  // Puts a mark into the journal for the rendering of the frame, so the callbacks of destruction
  // can be placed after it.
  Engine::Instance().onRender = [this] { journal.push_back("render"); };
  // Destroy only marks the objects at this point: IsDestroyed is true at once, while the journal
  // stays empty until the frame ends.
  for (GameObject* o : {a, inactive, disabled}) GameObject::Destroy(o);
  EXPECT_TRUE(a->IsDestroyed());
  EXPECT_TRUE(journal.empty());

  Frames(1);
  // A was enabled and gets OnDisable before OnDestroy. C was awake but disabled and gets OnDestroy
  // alone, and B gets neither.
  EXPECT_EQ(Only(journal, {"render", "OnDisable", "OnDestroy"}),
            (Journal{"render", "OnDisable A", "OnDestroy A", "OnDestroy C"}));
  EXPECT_TRUE(SceneManager::ActiveScene()->Roots().empty());
}

TEST_F(LifecycleTest, PauseAndFocusReachActiveEnabledComponents) {
  // Gives one component of each kind: A enabled, B disabled on an active object, C on an inactive
  // object. Only A may hear the four calls, which arrive at once and without a frame.
  Load([this](Scene& scene) {
    Rec(scene.AddRoot(GameObject::Create("A")), "A");
    Rec(scene.AddRoot(GameObject::Create("B")), "B")->SetEnabled(false);
    GameObject* c = scene.AddRoot(GameObject::Create("C"));
    c->SetActive(false);
    Rec(c, "C");
  });
  journal.clear();
  auto& engine = Engine::Instance();
  engine.SendApplicationPause(true);
  engine.SendApplicationFocus(false);
  engine.SendApplicationFocus(true);
  engine.SendApplicationPause(false);
  EXPECT_EQ(journal, (Journal{"OnApplicationPause(true) A", "OnApplicationFocus(false) A", "OnApplicationFocus(true) A",
                              "OnApplicationPause(false) A"}));
}

// An error escaping any callback becomes one error line naming the component;
// everything else in the run, its own later callbacks included, goes on as if
// the callback had returned.
TEST_F(LifecycleTest, AnErrorEscapingACallbackIsLoggedWithTheComponentAndTheRunGoesOn) {
  // Plays the same scene from load to destruction, with one callback of F throwing the first time
  // it runs, and hands back everything written on the way.
  const auto run = [this](const std::string& failing) {
    Load([&](Scene& scene) {
      GameObject* a = scene.AddRoot(GameObject::Create("A"));
      Recorder* faulty = Rec(a->AddChild("Faulty"), "F");
      // Shared, so that copies of the hook use one flag. The first call finds false, sets true and
      // throws; later calls return quietly, which limits each run to one error.
      auto thrown = std::make_shared<bool>(false);
      faulty->on[failing] = [thrown, failing] {
        if (std::exchange(*thrown, true)) return;
        throw Error("broken in " + failing);
      };
      Rec(scene.AddRoot(GameObject::Create("B")), "B");
    });
    Frames(2);
    Engine::Instance().SendApplicationPause(true);
    Engine::Instance().SendApplicationPause(false);
    // Destroying the parent takes Faulty with it, so OnDisable and OnDestroy also get their turn
    // to fail.
    GameObject::Destroy(SceneManager::Find("A"));
    Frames(1);
    // Returns the journal and leaves it empty for the next run.
    return std::exchange(journal, {});
  };
  // No callback is called "nothing", so the hook stays unused and this run gives the undisturbed
  // order to compare with.
  const Journal untroubled = run("nothing");
  ResetEngine();
  // Drops log lines gathered so far, since the loop expects exactly one matching line for each
  // step.
  Log::TakeRecent();
  for (const char* step : {"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate",
                           "OnApplicationPause(true)", "OnDisable", "OnDestroy"}) {
    const Journal journaled = run(step);
    // The line names the component by its type and by the path of its object, A/Faulty, not by the
    // recorder's own label F.
    EXPECT_EQ(LoggedLinesWith("broken"),
              Journal{"<color=red>Recorder on 'A/Faulty': broken in " + std::string(step) + "</color>"})
        << step;
    // Equality of the entire journal covers B and the other callbacks of F at once: nothing may be
    // skipped, repeated or moved by the error.
    EXPECT_EQ(journaled, untroubled) << step;
    ResetEngine();
  }
}

// Each frame visits only the components with work, yet in the order of the
// tree as it stands: later additions, moves and the persistent scene included.
TEST_F(LifecycleTest, StepsFollowTheTreeOrderAsObjectsMove) {
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  Load([&](Scene& scene) {
    a = scene.AddRoot(GameObject::Create("A"));
    Rec(a, "A");
    Rec(a->AddChild("A1"), "A1");
    Rec(a->AddChild("A2"), "A2");
    b = scene.AddRoot(GameObject::Create("B"));
    Rec(b, "B");
    // Components with no steps of their own never show, and never cost a visit.
    for (int i = 0; i < 100; ++i) b->AddChild("Idle")->AddComponent<Component>();
  });
  // The second child, A2. The pointer stays good through the moves below, because they hand over
  // the object itself and do not copy it.
  GameObject* a2 = a->Children()[1].get();
  struct Step {
    const char* name;
    std::function<void()> change;
    Journal expected;
  };
  // The changes build on each other, so a step's expected order includes all earlier ones. After
  // A2 moves from A to B it follows B, and once A is kept across loads its tree comes after the
  // active scene's.
  const Step steps[] = {
      {"as built", [] {}, {"Update A", "Update A1", "Update A2", "Update B"}},
      {"a component added to an earlier object",
       [&] { Rec(a, "A+"); },
       {"Update A", "Update A+", "Update A1", "Update A2", "Update B"}},
      {"a child moved first",
       [&] { a2->SetSiblingIndex(0); },
       {"Update A", "Update A+", "Update A2", "Update A1", "Update B"}},
      {"a child moved under another root",
       [&] { b->AddChild(a->DetachChild(a2)); },
       {"Update A", "Update A+", "Update A1", "Update B", "Update A2"}},
      {"a root kept across loads",
       [&] { SceneManager::DontDestroyOnLoad(a); },
       {"Update B", "Update A2", "Update A", "Update A+", "Update A1"}},
  };
  Frames(1);
  for (const Step& s : steps) {
    s.change();
    // One frame lets the change settle, such as the Start of A+; the next, with a cleared journal,
    // is the one compared.
    Frames(1);
    journal.clear();
    Frames(1);
    EXPECT_EQ(Only(journal, {"Update"}), s.expected) << s.name;
  }
  // Five recorders have an Update. The hundred idle components under B must not be in the list.
  EXPECT_EQ(FrameLists::Instance().Size(FrameLists::Update), 5u);
}

// A recorder that can take itself out of the frame's steps.
class Sleeper : public Recorder {
 public:
  using Component::Sleep;
  using Component::Wake;
  using Recorder::Recorder;
};

TEST_F(LifecycleTest, ASleepingComponentMissesTheStepsUntilWoken) {
  Sleeper* sleeper = nullptr;
  Load([&](Scene& scene) { sleeper = scene.AddRoot(GameObject::Create("S"))->AddComponent<Sleeper>("S", &journal); });
  Frames(1);
  // Called after the first frame, so the Start of S is already done and only its steps can be held
  // back.
  sleeper->Sleep();
  journal.clear();
  Frames(3);
  EXPECT_TRUE(Only(journal, {"FixedUpdate", "Update", "LateUpdate"}).empty());

  // Still enabled: disabling and enabling again does not wake it either.
  sleeper->SetEnabled(false);
  sleeper->SetEnabled(true);
  Frames(1);
  // The journal has not been cleared since S fell asleep, so this also shows that the three frames
  // before wrote nothing and that enabling again brings no second Start.
  EXPECT_EQ(journal, (Journal{"OnDisable S", "OnEnable S"}));

  sleeper->Wake();
  journal.clear();
  Frames(1);
  // FixedUpdate is left out because this frame has none: the time goes from 6/60 to 7/60 s, 0.1 to
  // about 0.117, and passes no further multiple of 0.02.
  EXPECT_EQ(Only(journal, {"Update", "LateUpdate"}), (Journal{"Update S", "LateUpdate S"}));
}

// An object taken out of the tree gets no steps, and runs again once put back.
TEST_F(LifecycleTest, ADetachedObjectPausesUntilAttachedAgain) {
  GameObject* holder = nullptr;
  Load([&](Scene& scene) {
    holder = scene.AddRoot(GameObject::Create("Holder"));
    Rec(holder->AddChild("C"), "C");
  });
  Frames(1);
  // The returned pointer now owns the object and keeps it alive outside the tree; dropping it
  // would destroy the object.
  auto detached = holder->DetachChild(holder->Children().front().get());
  journal.clear();
  Frames(2);
  EXPECT_TRUE(Only(journal, {"Update"}).empty());

  holder->AddChild(std::move(detached));
  Frames(1);
  // Exactly one Update: the two frames spent detached are not made up for.
  EXPECT_EQ(Only(journal, {"Update"}), (Journal{"Update C"}));
}

// Never ends and asks for the next frame each time, so the loop always has a routine waiting and
// could run on without pausing for the network.
Routine EveryFrame() {
  for (;;) co_await NextFrame();
}

// With networkWaitMs set, a frame waits on the sockets of a transfer in flight,
// even with routines waiting for frames: a headless loop neither spins nor lets
// virtual time run ahead of the network.
TEST_F(LifecycleTest, FramesWaitOnATransferInFlight) {
  httplib::Server server;
  server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    // Holds back the answer for 600 ms on the server's own thread, so the frame loop keeps running
    // meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // Closes the connection after the answer, so that no idle kept-alive connection delays the
    // server's stop.
    res.set_header("Connection", "close");
    res.set_content("late", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  // Checked before the thread exists: leaving the test with a thread still to be joined would end
  // the whole program.
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });

  GameObject* owner = nullptr;
  Load([&](Scene& scene) { owner = scene.AddRoot(GameObject::Create("Owner")); });
  owner->AddComponent<Component>()->StartRoutine(EveryFrame());
  // Lets a frame wait up to 250 ms on the sockets. An answer after 600 ms then takes about three
  // frames, since 600/250 is 2.4, and the limit of 10 checked at the end leaves room for slow
  // machines.
  Engine::Instance().networkWaitMs = 250;
  auto request = HttpRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/slow");
  HttpClient::Instance().Send(request);
  int frames = 0;
  // The cap of 1000 ends the loop if frames do not wait or the request never finishes, so the test
  // fails instead of hanging.
  for (; !request->IsDone() && frames < 1000; ++frames) Frames(1);
  request->Abort();
  // Must come before the join, because the thread stays inside listen_after_bind until the server
  // is stopped.
  server.stop();
  serving.join();

  EXPECT_EQ(request->Outcome(), HttpOutcome::Success);
  EXPECT_LE(frames, 10);
}

}  // namespace
}  // namespace engine::test
