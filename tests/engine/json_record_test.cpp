#include "engine/util/json_record.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::FromJsonText;
using engine::FromJsonTextLenient;
using engine::Json;
using engine::ToJsonText;

struct Level {
  float level = 0;
  JSON_FIELDS(level)
};

struct Inner {
  int count = 3;
  std::vector<std::string> tags = {"default"};
  JSON_FIELDS(count, tags)
};

struct Outer {
  std::string name = "unnamed";
  float level = 0.5f;
  bool on = true;
  Inner inner;
  std::vector<Inner> items;
  JSON_FIELDS(name, level, on, inner, items)
};

TEST(JsonRecord, FloatFieldsAreWrittenAsTheShortestTextOfTheSameFloat) {
  struct Case {
    float value;
    const char* text;
  };
  for (const Case& c : {Case{0.757f, "0.757"}, Case{0.91f, "0.91"}, Case{0.1f, "0.1"}, Case{4.0f, "4.0"},
                        Case{-0.3f, "-0.3"}, Case{1e-7f, "1e-07"}, Case{16777216.0f, "16777216.0"},
                        Case{FLT_MAX, "3.4028235e+38"}, Case{FLT_TRUE_MIN, "1e-45"}}) {
    const std::string written = ToJsonText(Level{c.value});
    EXPECT_EQ(written, std::string(R"({"level":)") + c.text + "}") << c.text;
    EXPECT_EQ(FromJsonText<Level>(written).level, c.value) << c.text << " reads back as the same float";
  }
}

// Each case puts one value of the wrong type into an otherwise good text: the
// lenient reading leaves that field at its default, reports it once by its
// path and keeps everything else; the strict reading refuses the text.
TEST(JsonRecord, ALenientReadingDefaultsAFieldOfTheWrongTypeAndKeepsTheRest) {
  const Json good = Json::parse(
      R"({"name":"kept","level":0.25,"on":false,"inner":{"count":7,"tags":["a"]},"items":[{"count":1,"tags":["b"]}]})");
  struct Case {
    const char* pointer;
    Json bad;
    const char* reported;
    std::function<void(Outer&)> expect;
  };
  const std::vector<Case> cases = {
      {"/name", 5, "name", [](Outer& o) { o.name = "unnamed"; }},
      {"/level", "slow", "level", [](Outer& o) { o.level = 0.5f; }},
      {"/on", "yes", "on", [](Outer& o) { o.on = true; }},
      {"/inner", Json::array({1}), "inner", [](Outer& o) { o.inner = Inner{}; }},
      {"/inner/count", 1.5, "inner.count", [](Outer& o) { o.inner.count = 3; }},
      {"/inner/count", 1e12, "inner.count", [](Outer& o) { o.inner.count = 3; }},
      {"/inner/count", 4294967296, "inner.count", [](Outer& o) { o.inner.count = 3; }},
      {"/inner/tags", Json::array({"a", 2}), "inner.tags", [](Outer& o) { o.inner.tags = {"default"}; }},
      {"/items/0/tags", "b", "items.tags", [](Outer& o) { o.items[0].tags = {"default"}; }},
      {"/items", Json::object(), "items", [](Outer& o) { o.items.clear(); }},
  };
  for (const Case& c : cases) {
    Json text = good;
    text[Json::json_pointer(c.pointer)] = c.bad;
    Outer expected = FromJsonText<Outer>(good.dump());
    c.expect(expected);

    std::vector<std::string> reported;
    const Outer read = FromJsonTextLenient<Outer>(
        text.dump(), [&](const std::string& field, const std::string&) { reported.push_back(field); });
    EXPECT_EQ(reported, std::vector<std::string>{c.reported}) << text.dump();
    EXPECT_EQ(ToJsonText(read), ToJsonText(expected)) << text.dump();
    EXPECT_ANY_THROW(FromJsonText<Outer>(text.dump())) << text.dump();
  }
  const auto ignore = [](const std::string&, const std::string&) {};
  EXPECT_ANY_THROW(FromJsonTextLenient<Outer>("[]", ignore)) << "not a record at all";
  EXPECT_ANY_THROW(FromJsonTextLenient<Outer>(R"({"name":)", ignore)) << "not JSON";
}

}  // namespace
