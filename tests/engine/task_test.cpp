/*
 * Checks how coroutine tasks pass results and errors along, and how cancellation tokens run their
 * callbacks. Small coroutines such as PlusOne, Describe and Read await a task, often one that a
 * TaskSource completes by hand, and the frame loop then runs whatever has to resume. An error that
 * nobody reads is logged when its task goes away, so some tests look at the log as well as at the
 * task.
 */
#include "engine/core/task.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/awaitables.h"
#include "engine/core/cancellation.h"
#include "engine/core/error.h"
#include "frame_loop_test.h"

namespace engine::test {
namespace {

using TaskTest = FrameLoopTest;

Task<int> PlusOne(Task<int> input) { co_return co_await input + 1; }

TEST_F(TaskTest, ChainOfTasksCompletesWithinTheFrameItsSourceCompletes) {
  TaskSource<int> source;
  // Nothing in the chain can finish before the source does; then one frame must carry the value
  // through all three links: 1 becomes 2, 3 and 4.
  Task<int> chain = PlusOne(PlusOne(PlusOne(source.GetTask())));
  Frames(2);
  EXPECT_FALSE(chain.IsDone());

  source.SetResult(1);
  Frames(1);
  ASSERT_TRUE(chain.IsDone());
  EXPECT_FALSE(chain.IsFaulted());
  EXPECT_EQ(chain.Result(), 4);
}

// An invalid gate, a default Task<>, makes it throw before its first suspension. The message is
// taken by value because the coroutine may still need it after the caller's temporary string has
// gone.
Task<int> FailsWith(std::string message, Task<> gate) {
  if (gate.Valid()) co_await gate;
  throw Error(message);
}

Task<std::string> Describe(Task<int> task) {
  try {
    co_return std::to_string(co_await task);
  } catch (const Error& e) {
    co_return std::string("caught: ") + e.what();
  }
}

TEST_F(TaskTest, ErrorIsRethrownToTheAwaiterAndCountsAsObserved) {
  for (bool waits : {false, true}) {
    SCOPED_TRACE(waits ? "thrown after suspending" : "thrown before suspending");
    TaskSource<> gate;
    Task<std::string> described = Describe(FailsWith("no data", waits ? gate.GetTask() : Task<>()));
    gate.SetResult();
    Frames(1);
    ASSERT_TRUE(described.IsDone());
    EXPECT_EQ(described.Result(), "caught: no data");
  }
  EXPECT_TRUE(LoggedLinesWith("no data").empty());
}

Task<std::string> Read(Task<std::string> task) { co_return co_await task; }

TEST_F(TaskTest, EveryAwaiterGetsTheResultAlsoOfAnAlreadyFinishedTask) {
  TaskSource<std::string> early;
  early.SetResult("ready");
  Task<std::string> first = Read(early.GetTask());
  Task<std::string> second = Read(early.GetTask());
  EXPECT_TRUE(first.IsDone()) << "awaiting a finished task does not suspend";
  EXPECT_EQ(first.Result(), "ready");
  EXPECT_EQ(second.Result(), "ready");

  TaskSource<std::string> late;
  Task<std::string> third = Read(late.GetTask());
  Task<std::string> fourth = Read(late.GetTask());
  late.SetResult("later");
  Frames(1);
  EXPECT_EQ(third.Result(), "later");
  EXPECT_EQ(fourth.Result(), "later");
  EXPECT_EQ(late.GetTask().Result(), "later");
}

TEST_F(TaskTest, TaskSourceKeepsItsFirstOutcome) {
  TaskSource<int> valued;
  valued.SetResult(1);
  valued.SetResult(2);
  valued.SetError(std::make_exception_ptr(Error("too late")));
  EXPECT_EQ(valued.GetTask().Result(), 1);

  TaskSource<> failed;
  failed.SetError(std::make_exception_ptr(Error("first")));
  failed.SetResult();
  Task<> task = failed.GetTask();
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_THROW(task.Result(), Error);
}

Task<> ThrowsAtOnce(std::string message) {
  throw Error(message);
  // Never reached, but it makes the function a coroutine, so the exception is kept in the task;
  // without it the throw would leave the call itself.
  co_return;
}

TEST_F(TaskTest, ErrorNobodyObservesIsLoggedWhenTheTaskIsGone) {
  struct Case {
    const char* name;
    void (*handle)(Task<>& task);
    bool logged;
  };
  const Case cases[] = {
      {"dropped", [](Task<>&) {}, true},
      {"checked only for being faulted", [](Task<>& t) { (void)t.IsFaulted(); }, true},
      {"its result read", [](Task<>& t) { EXPECT_THROW(t.Result(), Error); }, false},
      {"its error read", [](Task<>& t) { EXPECT_TRUE(t.Error()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The inner scope ends the task before the log is read, as the error is logged only when the
      // task is gone. Asking IsFaulted does not count as reading the error; Result and Error do.
      Task<> task = ThrowsAtOnce("lost error");
      c.handle(task);
    }
    const Journal expected = c.logged ? Journal{"<color=red>lost error</color>"} : Journal{};
    EXPECT_EQ(LoggedLinesWith("lost error"), expected);
  }
}

Task<> Delay(double seconds, bool* done) {
  co_await WaitSeconds(seconds);
  *done = true;
}

TEST_F(TaskTest, TaskAwaitingWaitSecondsCompletesInFrameTime) {
  bool done = false;
  Task<> delay = Delay(1, &done);
  // At 60 frames to the second, the wait is still open after 59 frames and over after 60.
  Frames(59);
  EXPECT_FALSE(delay.IsDone());
  Frames(1);
  EXPECT_TRUE(done);
  EXPECT_TRUE(delay.IsDone());
}

TEST(CancellationTest, RegistrationRunsOnCancelUnlessReleased) {
  CancellationTokenSource source;
  const CancellationToken token = source.Token();
  Journal calls;
  Subscription kept = token.Register([&] { calls.push_back("kept"); });
  Subscription released = token.Register([&] { calls.push_back("released"); });
  released.Release();
  EXPECT_FALSE(token.IsCancellationRequested());

  source.Cancel();
  // A second cancel must not run the callback again.
  source.Cancel();
  EXPECT_EQ(calls, (Journal{"kept"}));
  EXPECT_TRUE(token.IsCancellationRequested());

  Subscription late = token.Register([&] { calls.push_back("late"); });
  EXPECT_EQ(calls, (Journal{"kept", "late"})) << "registering on a cancelled token runs at once";
}

TEST(CancellationTest, DefaultTokenIsNeverCancelled) {
  const CancellationToken none;
  EXPECT_FALSE(none.CanBeCancelled());
  bool called = false;
  // A token without a source can never be cancelled, so registering returns an inactive
  // subscription and the callback is not run.
  EXPECT_FALSE(none.Register([&] { called = true; }).Active());
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace engine::test
