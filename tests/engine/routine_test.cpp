/*
 * Runs routines on a simulated frame loop and checks when they start, resume, stop and fail. The
 * coroutines outside the tests are small probes that write to a Journal or set a flag through the
 * pointers they are given, so the targets must outlive them. The fixture loads a scene with a
 * Recorder, which notes its own callbacks in the shared journal and runs the hooks put in `on`. A
 * test starts a routine on it, advances with Frames and compares the order of entries.
 * StartRoutine runs a routine up to its first wait before it returns.
 */
#include "engine/core/routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/awaitables.h"
#include "engine/core/error.h"
#include "engine/core/task.h"
#include "frame_loop_test.h"

namespace engine::test {
namespace {

// Turns its flag on when the coroutine frame holding it is destroyed.
struct FrameGuard {
  bool* gone;
  ~FrameGuard() {
    if (gone) *gone = true;
  }
};

// Notes "tick N" once per frame until stopped.
Routine Ticker(Journal* ticks, bool* gone = nullptr) {
  // The loop below has no exit, so the guard sets its flag only when the coroutine frame itself is
  // destroyed from outside.
  FrameGuard guard{gone};
  for (int n = 1;; ++n) {
    // The first tick comes before any wait: a ticker started between frames has noted N + 1 ticks
    // after N frames.
    ticks->push_back("tick " + std::to_string(n));
    co_await NextFrame();
  }
}

class RoutineTest : public FrameLoopTest {
 protected:
  void SetUp() override {
    FrameLoopTest::SetUp();
    LoadOwner();
  }
  // A scene with the object "Scene/Owner", whose recorder "A" runs the routines.
  void LoadOwner() {
    Load([this](Scene& scene) {
      object = scene.AddRoot(GameObject::Create("Scene"))->AddChild("Owner");
      owner = Rec(object, "A");
    });
    // Drops what loading wrote. "Start A" is not lost, because Start comes only in the first frame
    // after loading.
    journal.clear();
  }
  void ResetOwner() {
    ResetEngine();
    LoadOwner();
  }

  GameObject* object = nullptr;
  Recorder* owner = nullptr;
};

TEST_F(RoutineTest, StepsResumeInTheNextFrameBetweenUpdateAndLateUpdate) {
  struct Case {
    const char* startedIn;
    Journal expected;  // over the frame it starts in and the next one
  };
  // Routines resume between Update and LateUpdate. When one starts in Start or Update, that point
  // of the same frame is still ahead, yet NextFrame must let it pass: tick 2 belongs to the second
  // frame in all three cases.
  const Case cases[] = {
      {"Start", {"Start A", "tick 1", "Update A", "LateUpdate A", "Update A", "tick 2", "LateUpdate A"}},
      {"Update", {"Start A", "Update A", "tick 1", "LateUpdate A", "Update A", "tick 2", "LateUpdate A"}},
      {"LateUpdate", {"Start A", "Update A", "LateUpdate A", "tick 1", "Update A", "tick 2", "LateUpdate A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startedIn);
    ResetOwner();
    bool started = false;
    owner->on[c.startedIn] = [&] {
      // Update and LateUpdate run again in the second frame; without the flag another ticker would
      // start there and note its own "tick 1".
      if (!std::exchange(started, true)) owner->StartRoutine(Ticker(&journal));
    };
    Frames(2);
    EXPECT_EQ(Only(journal, {"Start", "Update", "LateUpdate", "tick"}), c.expected);
  }
}

Routine SleepingRoutine(double seconds, bool* woke) {
  co_await WaitSeconds(seconds);
  *woke = true;
}

TEST_F(RoutineTest, WaitSecondsCountsVirtualFrameTime) {
  struct Case {
    double seconds;
    int frames;
  };
  // A frame advances virtual time by 1/60 s, so 1 s takes 60 frames and 100 s takes 6000. Running
  // one frame fewer first pins the wake-up to an exact frame; for the shortest wait that is
  // Frames(0).
  for (Case c : {Case{1.0 / 60, 1}, Case{1, 60}, Case{100, 6000}}) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s");
    bool woke = false;
    const double realStart = Time::realtimeSinceStartup();
    owner->StartRoutine(SleepingRoutine(c.seconds, &woke));
    Frames(c.frames - 1);
    EXPECT_FALSE(woke);
    Frames(1);
    EXPECT_TRUE(woke);
    EXPECT_LT(Time::realtimeSinceStartup() - realStart, 10.0);
  }
}

Routine WaitsUntil(std::function<bool()> condition, Journal* journal) {
  co_await WaitUntil(std::move(condition));
  journal->push_back("woke");
}

TEST_F(RoutineTest, WaitUntilResumesAfterTheUpdateThatMadeItTrue) {
  owner->StartRoutine(WaitsUntil([] { return true; }, &journal));
  EXPECT_EQ(journal, (Journal{"woke"})) << "a condition already true does not wait";

  journal.clear();
  bool ready = false;
  owner->StartRoutine(WaitsUntil([&ready] { return ready; }, &journal));
  Frames(3);
  EXPECT_EQ(Count(journal, "woke"), 0);

  journal.clear();
  // The condition is tested after Update, so the routine wakes before the LateUpdate of that same
  // frame. The second frame sets `ready` again, but the routine has ended and adds nothing.
  owner->on["Update"] = [&ready] { ready = true; };
  Frames(2);
  EXPECT_EQ(Only(journal, {"Update", "woke", "LateUpdate"}),
            (Journal{"Update A", "woke", "LateUpdate A", "Update A", "LateUpdate A"}));
}

Routine AtEndOfFrames(Journal* journal, int count) {
  for (int n = 1; n <= count; ++n) {
    co_await EndOfFrame();
    journal->push_back("end of frame " + std::to_string(n));
  }
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateAndRendering) {
  Engine::Instance().onRender = [this] { journal.push_back("render"); };
  // Two rounds over three frames: the last frame has no "end" entry, which shows that the routine
  // finished after its count.
  owner->StartRoutine(AtEndOfFrames(&journal, 2));
  Frames(3);
  EXPECT_EQ(Only(journal, {"Update", "LateUpdate", "render", "end"}),
            (Journal{"Update A", "LateUpdate A", "render", "end of frame 1", "Update A", "LateUpdate A", "render",
                     "end of frame 2", "Update A", "LateUpdate A", "render"}));
}

Routine Child(Journal* journal) {
  for (int n = 1; n <= 2; ++n) {
    journal->push_back("child step " + std::to_string(n));
    co_await NextFrame();
  }
  journal->push_back("child ends");
}

Routine Parent(Journal* journal) {
  journal->push_back("parent begins");
  // The child starts at once, so its first step is noted before any frame. When it ends, the
  // parent goes on in that same frame: no Update comes between "child ends" and "parent resumes".
  co_await Child(journal);
  journal->push_back("parent resumes");
}

TEST_F(RoutineTest, AwaitedRoutineRunsToItsEndBeforeTheAwaitingOneResumes) {
  owner->StartRoutine(Parent(&journal));
  Frames(3);
  EXPECT_EQ(Only(journal, {"Update", "parent", "child"}),
            (Journal{"parent begins", "child step 1", "Update A", "child step 2", "Update A", "child ends",
                     "parent resumes", "Update A"}));
  EXPECT_EQ(owner->RunningRoutines(), 0u);
}

Routine AwaitsForever(Journal* ticks, bool* childGone) { co_await Ticker(ticks, childGone); }

TEST_F(RoutineTest, StoppingTheAwaitingRoutineDestroysTheAwaitedOne) {
  Journal ticks;
  bool childGone = false;
  RoutineRef parent = owner->StartRoutine(AwaitsForever(&ticks, &childGone));
  Frames(1);
  owner->StopRoutine(parent);
  // Checked before another frame runs: stopping the outer routine must destroy the inner one's
  // frame immediately.
  EXPECT_TRUE(childGone);
  Frames(2);
  EXPECT_EQ(ticks, (Journal{"tick 1", "tick 2"}));
}

// `message` is taken by value so that the string lives in the coroutine frame. A reference could
// dangle after the wait, when the caller's temporary is already gone.
Routine Failing(bool afterAFrame, std::string message) {
  if (afterAFrame) co_await NextFrame();
  throw Error(message);
}

Routine Catching(bool afterAFrame, Journal* journal) {
  try {
    co_await Failing(afterAFrame, "child failed");
    journal->push_back("no error");
  } catch (const Error& e) {
    journal->push_back(std::string("caught: ") + e.what());
  }
}

Routine Rethrowing(bool afterAFrame, std::string message) { co_await Failing(afterAFrame, std::move(message)); }

TEST_F(RoutineTest, ErrorOfAnAwaitedRoutineReachesTheAwaitingOne) {
  for (bool afterAFrame : {false, true}) {
    SCOPED_TRACE(afterAFrame ? "thrown after a frame" : "thrown before suspending");
    Journal caught;
    owner->StartRoutine(Catching(afterAFrame, &caught));
    Frames(2);
    EXPECT_EQ(caught, (Journal{"caught: child failed"}));
    EXPECT_TRUE(LoggedLinesWith("child failed").empty());
  }
}

TEST_F(RoutineTest, ErrorNobodyCatchesIsLoggedOnceInTheErrorMarkup) {
  struct Case {
    const char* name;
    Routine (*make)();
  };
  const Case cases[] = {
      {"thrown before suspending", [] { return Failing(false, "routine failed"); }},
      {"thrown after a frame", [] { return Failing(true, "routine failed"); }},
      {"thrown by an awaited routine", [] { return Rethrowing(true, "routine failed"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal ticks;
    owner->StartRoutine(c.make());
    owner->StartRoutine(Ticker(&ticks));
    Frames(2);
    EXPECT_EQ(LoggedLinesWith("routine failed"), (Journal{"<color=red>routine failed</color>"}));
    EXPECT_EQ(ticks.size(), 3u) << "the other routine of the component goes on";
    // The ticker writes through a pointer to `ticks`, so it must stop before `ticks` goes out of
    // scope.
    owner->StopAllRoutines();
  }
}

TEST_F(RoutineTest, StoppedRoutineNeverStepsAgainAndItsFrameIsDestroyed) {
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "StopAllRoutines" : "StopRoutine");
    Journal stopped;
    Journal other;
    bool gone = false;
    RoutineRef ref = owner->StartRoutine(Ticker(&stopped, &gone));
    owner->StartRoutine(Ticker(&other));
    Frames(2);
    if (all) {
      owner->StopAllRoutines();
    } else {
      owner->StopRoutine(ref);
    }
    EXPECT_TRUE(gone);
    Frames(2);
    EXPECT_EQ(stopped, (Journal{"tick 1", "tick 2", "tick 3"}));
    // Both had 3 ticks at the stop; a ticker left running adds 2 more in the next two frames.
    EXPECT_EQ(other.size(), all ? 3u : 5u);
    EXPECT_EQ(owner->RunningRoutines(), all ? 0u : 1u);
    owner->StopAllRoutines();
  }
}

Routine StopsItself(std::function<void()> stop, bool waitFirst, Journal* journal, bool* gone) {
  FrameGuard guard{gone};
  if (waitFirst) co_await NextFrame();
  stop();
  // A coroutine that is running cannot be destroyed on the spot. The code after stop() still runs
  // up to the next co_await, where the routine ends, so this entry is expected and the one after
  // the wait is not.
  journal->push_back("stopped itself");
  co_await NextFrame();
  journal->push_back("resumed after stopping");
}

TEST_F(RoutineTest, RoutineThatStopsItselfEndsAtItsNextSuspension) {
  struct Case {
    const char* name;
    bool waitFirst;
    void (*stop)(Recorder* owner, const RoutineRef* self);
  };
  const Case cases[] = {
      {"StopAllRoutines before its first suspension", false,
       [](Recorder* o, const RoutineRef*) { o->StopAllRoutines(); }},
      {"deactivating its object before its first suspension", false,
       [](Recorder* o, const RoutineRef*) { o->gameObject()->SetActive(false); }},
      {"StopAllRoutines after resuming", true, [](Recorder* o, const RoutineRef*) { o->StopAllRoutines(); }},
      {"StopRoutine of its own handle", true, [](Recorder* o, const RoutineRef* self) { o->StopRoutine(*self); }},
      {"deactivating its object", true, [](Recorder* o, const RoutineRef*) { o->gameObject()->SetActive(false); }},
      {"destroying its object", true, [](Recorder* o, const RoutineRef*) { GameObject::Destroy(o->gameObject()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetOwner();
    Journal steps;
    bool gone = false;
    RoutineRef self;
    Recorder* o = owner;
    // `self` is captured by reference because it is assigned only after StartRoutine returns. That
    // is why the case using its own handle waits a frame first: before the first suspension the
    // handle would still be empty.
    self = owner->StartRoutine(StopsItself([o, &self, stop = c.stop] { stop(o, &self); }, c.waitFirst, &steps, &gone));
    Frames(3);
    EXPECT_EQ(steps, (Journal{"stopped itself"}));
    EXPECT_TRUE(gone);
  }
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheObjectStopsItsRoutinesDisablingTheComponentDoesNot) {
  struct Case {
    const char* name;
    void (*act)(Recorder* owner);
    bool stops;
  };
  const Case cases[] = {
      {"deactivating the object", [](Recorder* o) { o->gameObject()->SetActive(false); }, true},
      {"deactivating its parent", [](Recorder* o) { o->gameObject()->Parent()->SetActive(false); }, true},
      {"destroying the object", [](Recorder* o) { GameObject::Destroy(o->gameObject()); }, true},
      {"destroying its parent", [](Recorder* o) { GameObject::Destroy(o->gameObject()->Parent()); }, true},
      {"disabling the component", [](Recorder* o) { o->SetEnabled(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetOwner();
    Journal ticks;
    bool gone = false;
    owner->StartRoutine(Ticker(&ticks, &gone));
    Frames(1);
    c.act(owner);
    // Destroy takes effect at the end of a frame, so a tick may still come in this one. Counting
    // after it makes the result clear: a stopped ticker adds 0 from here, a running one 3.
    Frames(1);
    const std::size_t before = ticks.size();
    Frames(3);
    EXPECT_EQ(ticks.size(), c.stops ? before : before + 3);
    EXPECT_EQ(gone, c.stops);
    // After the destroying cases `owner` must not be used again. In the remaining case the ticker
    // has to stop because `ticks` ends with the loop body.
    if (!c.stops) owner->StopAllRoutines();
  }
}

Task<int> Doubled(Task<int> input) { co_return 2 * co_await input; }

Routine AwaitsTask(Task<int> task, Journal* journal) {
  const int value = co_await task;
  journal->push_back("resumed with " + std::to_string(value));
}

TEST_F(RoutineTest, RoutineStoppedWhileAwaitingATaskIsNeverResumedAndTheTaskStillCompletes) {
  TaskSource<int> source;
  Task<int> doubled = Doubled(source.GetTask());
  Journal steps;
  RoutineRef ref = owner->StartRoutine(AwaitsTask(doubled, &steps));
  Frames(1);
  owner->StopRoutine(ref);
  // The source completes after the routine is gone: 21 passes through Doubled and gives 42, and
  // this completion must not resume the stopped routine.
  source.SetResult(21);
  Frames(2);
  EXPECT_TRUE(steps.empty());
  ASSERT_TRUE(doubled.IsDone());
  EXPECT_EQ(doubled.Result(), 42);
}

}  // namespace
}  // namespace engine::test
