/*
 * Checks that an event calls its subscribers in order, copes with a list that changes while it is
 * being called, and follows the life of its tokens. Subscribe returns a Subscription that must be
 * kept, since the callback is reached only while the token is held. The last test raises a static
 * event through the frame loop and shows that destroying a component ends its subscription. Calls
 * are noted in a journal and compared as a whole list, so an extra call fails as surely as a
 * missing one.
 */
#include "engine/core/static_event.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame_loop_test.h"

namespace engine::test {
namespace {

TEST(StaticEventTest, InvokeCallsSubscribersInSubscriptionOrder) {
  Event<int, const std::string&> changed;
  Journal calls;
  std::vector<Subscription> subscriptions;
  for (const char* name : {"first", "second", "third"}) {
    // The tokens are kept in the vector because a dropped token would end its subscription before
    // the invoke.
    subscriptions.push_back(changed.Subscribe(
        [&calls, name](int n, const std::string& text) { calls.push_back(name + (" " + std::to_string(n)) + text); }));
  }
  changed.Invoke(7, "!");
  EXPECT_EQ(calls, (Journal{"first 7!", "second 7!", "third 7!"}));
}

// Three subscribers a, b, c; during the first invoke, one of them changes the list.
TEST(StaticEventTest, ChangesDuringInvokeApplyToWhatIsNotYetCalled) {
  struct Case {
    const char* name;
    char actor;   // the subscriber whose call makes the change
    char target;  // the subscriber released, or 'n' for a new subscription
    Journal firstInvoke;
    Journal secondInvoke;
  };
  const Case cases[] = {
      {"a releases a later one", 'a', 'c', {"a", "b"}, {"a", "b"}},
      {"b releases itself", 'b', 'b', {"a", "b", "c"}, {"a", "c"}},
      {"c releases an earlier one", 'c', 'a', {"a", "b", "c"}, {"b", "c"}},
      {"b subscribes a new one", 'b', 'n', {"a", "b", "c"}, {"a", "b", "c", "n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Event<> event;
    Journal calls;
    std::map<char, Subscription> subscriptions;
    bool changed = false;
    for (char name : {'a', 'b', 'c'}) {
      subscriptions[name] = event.Subscribe([&, name] {
        calls.push_back(std::string(1, name));
        // Only the actor makes the change, and only once: exchange returns false on the first
        // invoke and true on the second, so the second invoke shows the settled list. In the first
        // case a releases c before its turn, giving a, b both times.
        if (name != c.actor || std::exchange(changed, true)) return;
        if (c.target == 'n') {
          subscriptions['n'] = event.Subscribe([&calls] { calls.push_back("n"); });
        } else {
          subscriptions[c.target].Release();
        }
      });
    }
    event.Invoke();
    EXPECT_EQ(calls, c.firstInvoke);
    calls.clear();
    event.Invoke();
    EXPECT_EQ(calls, c.secondInvoke);
  }
}

TEST(StaticEventTest, EmptyFollowsTheLiveSubscriptions) {
  Event<> event;
  EXPECT_TRUE(event.Empty());
  Subscription first = event.Subscribe([] {});
  EXPECT_FALSE(event.Empty());

  Subscription moved = std::move(first);
  EXPECT_FALSE(first.Active());
  EXPECT_FALSE(event.Empty()) << "moving a subscription keeps it";
  moved.Release();
  EXPECT_TRUE(event.Empty());

  {
    Subscription scoped = event.Subscribe([] {});
    EXPECT_EQ(event.Count(), 1u);
  }
  EXPECT_TRUE(event.Empty()) << "a subscription ends with its token";
}

TEST(StaticEventTest, SubscriptionMayOutliveItsEvent) {
  Subscription outliving;
  {
    Event<> event;
    outliving = event.Subscribe([] {});
  }
  EXPECT_TRUE(outliving.Active());
  outliving.Release();
  EXPECT_FALSE(outliving.Active());
}

// The event is static and outlives the scene, so a subscription left behind by a destroyed
// listener would still be there for the last checks to find.
struct Publisher {
  static inline Event<int> changed;
};

using ComponentSubscriptionTest = FrameLoopTest;

// The listener's subscription goes with its destruction: an event raised later
// in the same teardown, or afterwards, does not reach it.
TEST_F(ComponentSubscriptionTest, DestroyedComponentIsNeverCalledBack) {
  GameObject* listener = nullptr;
  GameObject* raiser = nullptr;
  Load([&](Scene& scene) {
    listener = scene.AddRoot(GameObject::Create("Listener"));
    Recorder* heard = Rec(listener, "Listener");
    heard->on["Awake"] = [this, heard] {
      heard->Subscribe(Publisher::changed, [this](int n) { journal.push_back("heard " + std::to_string(n)); });
    };
    raiser = scene.AddRoot(GameObject::Create("Raiser"));
    Rec(raiser, "Raiser")->on["OnDestroy"] = [] { Publisher::changed.Invoke(2); };
  });
  journal.clear();
  Publisher::changed.Invoke(1);
  EXPECT_EQ(journal, (Journal{"heard 1"}));

  journal.clear();
  // The listener goes first, so the raiser's OnDestroy sends 2 when the listener is already
  // destroyed. A surviving subscription would add "heard 2" to the journal, and the later invoke
  // "heard 3".
  GameObject::Destroy(listener);
  GameObject::Destroy(raiser);
  Frames(1);
  Publisher::changed.Invoke(3);
  EXPECT_EQ(Only(journal, {"heard", "OnDestroy"}), (Journal{"OnDestroy Listener", "OnDestroy Raiser"}));
  EXPECT_TRUE(Publisher::changed.Empty());
}

}  // namespace
}  // namespace engine::test
