/*
 * Tests the fault rules directly, without a server. FaultRule::Parse turns text into a rule or
 * throws with a reason, and ToText gives back its canonical form. FaultTable keeps rules in the
 * order they were added and, for a listener and path, gathers the first match of each kind into
 * one plan.
 */
#include "fault_rule.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fault_table.h"

namespace {

using server::FaultRule;
using server::FaultTable;

// One accepted text and what it must parse to. `value` holds the number for whichever kind
// applies, and `canonical` is the expected ToText result.
struct GoodRule {
  std::string text;
  std::string listener;
  std::string prefix;
  FaultRule::Kind kind;
  double value;
  std::string canonical;
};

TEST(FaultRuleTest, ParsesGoodRules) {
  const std::vector<GoodRule> cases = {
      {"app:/=status:503", "app", "/", FaultRule::Kind::Status, 503, "app:/=status:503"},
      {"cdn:/data/700/config.json=status:404", "cdn", "/data/700/config.json", FaultRule::Kind::Status, 404,
       "cdn:/data/700/config.json=status:404"},
      {"app:/api/=delay:0.25", "app", "/api/", FaultRule::Kind::Delay, 0.25, "app:/api/=delay:0.25"},
      {"cdn:/assets=delay:2", "cdn", "/assets", FaultRule::Kind::Delay, 2, "cdn:/assets=delay:2"},
      {"cdn:/data/700/en.zip=drop:0", "cdn", "/data/700/en.zip", FaultRule::Kind::Drop, 0,
       "cdn:/data/700/en.zip=drop:0"},
      {"cdn:/x=drop:1048576", "cdn", "/x", FaultRule::Kind::Drop, 1048576, "cdn:/x=drop:1048576"},
      // Only the last '=' separates the action, so a prefix may hold '=' and ':'.
      {"app:/q=a:b=status:500", "app", "/q=a:b", FaultRule::Kind::Status, 500, "app:/q=a:b=status:500"},
      // A body posted by a shell usually ends in a newline.
      {"  app:/=status:500\n", "app", "/", FaultRule::Kind::Status, 500, "app:/=status:500"},
  };
  for (const auto& good : cases) {
    SCOPED_TRACE(good.text);
    const FaultRule rule = FaultRule::Parse(good.text);
    EXPECT_EQ(rule.listener, good.listener);
    EXPECT_EQ(rule.pathPrefix, good.prefix);
    EXPECT_EQ(rule.kind, good.kind);
    // Each kind keeps its number in a field of its own type, so only the field that belongs to the
    // kind is checked.
    switch (rule.kind) {
      case FaultRule::Kind::Status: EXPECT_EQ(rule.status, static_cast<int>(good.value)); break;
      case FaultRule::Kind::Delay: EXPECT_DOUBLE_EQ(rule.delaySeconds, good.value); break;
      case FaultRule::Kind::Drop: EXPECT_EQ(rule.dropBytes, static_cast<std::size_t>(good.value)); break;
    }
    EXPECT_EQ(rule.ToText(), good.canonical);
    // The canonical text must itself parse and come out unchanged; "app:/api/=delay:0.25", for
    // example, has to keep its fraction.
    EXPECT_EQ(FaultRule::Parse(rule.ToText()).ToText(), good.canonical);
  }
}

TEST(FaultRuleTest, RefusesBadRulesSayingWhy) {
  // Each text is paired with a fragment of the expected reason. 99 and 600 lie just outside the
  // allowed statuses, while "5x0", "503.5" and "1s" show that the whole value must be valid and
  // not only its first digits. "inf" and "nan" are words that common number parsers accept, and
  // nan also slips through simple range comparisons because they are all false for it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "expected LISTENER"},
      {"app", "expected LISTENER"},
      {"web:/=status:500", "listener must be"},
      {"APP:/=status:500", "listener must be"},
      {"app:=status:500", "must start with '/'"},
      {"app:data=status:500", "must start with '/'"},
      {"app:/", "missing '='"},
      {"app:/=status", "action must be"},
      {"app:/=teapot:418", "unknown action 'teapot'"},
      {"app:/=status:", "status must be"},
      {"app:/=status:99", "status must be"},
      {"app:/=status:600", "status must be"},
      {"app:/=status:5x0", "status must be"},
      {"app:/=status:503.5", "status must be"},
      {"app:/=delay:-1", "delay must be"},
      {"app:/=delay:abc", "delay must be"},
      {"app:/=delay:inf", "delay must be"},
      {"app:/=delay:nan", "delay must be"},
      {"app:/=delay:1s", "delay must be"},
      {"app:/=delay:4000", "delay must be"},
      {"app:/=drop:-5", "drop must be"},
      {"app:/=drop:1.5", "drop must be"},
      {"app:/=drop:", "drop must be"},
      {"app:/a b=status:500", "spaces"},
  };
  for (const auto& [text, why] : cases) {
    SCOPED_TRACE(text);
    try {
      FaultRule::Parse(text);
      // Reached only if Parse did not throw. The failure is recorded and the loop goes on, so the
      // remaining texts are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(why), std::string::npos) << error.what();
    }
  }
}

TEST(FaultTableTest, FirstMatchingRuleOfEachKindApplies) {
  FaultTable table;
  // The order here is the order of precedence: a broad rule placed early beats a narrower one
  // added later.
  for (const char* text : {"cdn:/data/700/=status:500", "cdn:/data/=status:503", "cdn:/=delay:0.5",
                           "cdn:/data/=delay:9", "app:/data/=drop:1", "cdn:/data/700/en.zip=drop:10"}) {
    table.Add(FaultRule::Parse(text));
  }

  // Kinds are settled separately. Status 500 comes before 503, delay 0.5 from "cdn:/" comes before
  // 9, and the drop is 10 because the earlier drop rule is for the app listener.
  const auto zip = table.PlanFor("cdn", "/data/700/en.zip");
  EXPECT_EQ(zip.status, 500);
  EXPECT_EQ(zip.delaySeconds, 0.5);
  EXPECT_EQ(zip.dropBytes, 10u);

  // Outside /data/700/, so the first status rule is passed over and the second gives 503.
  const auto music = table.PlanFor("cdn", "/data/music.json");
  EXPECT_EQ(music.status, 503);
  EXPECT_FALSE(music.dropBytes) << "the app rule must not reach the CDN";

  // Only "cdn:/" covers this path, so the plan has a delay and nothing else.
  const auto voices = table.PlanFor("cdn", "/assets/voicesMp3/a.mp3");
  EXPECT_FALSE(voices.status);
  EXPECT_EQ(voices.delaySeconds, 0.5);

  table.Clear();
  // The same path that had all three faults above must now have none.
  const auto cleared = table.PlanFor("cdn", "/data/700/en.zip");
  EXPECT_FALSE(cleared.status || cleared.delaySeconds || cleared.dropBytes);
}

}  // namespace
