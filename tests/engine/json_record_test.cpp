/*
 * Checks how records declared with JSON_FIELDS are turned into JSON text and read back. Writing is
 * compared with a second route to the same result, building a Json tree and dumping it, so both
 * must agree on bytes and on what they refuse. Reading is checked in a strict form that throws on
 * a wrong type and a lenient form that falls back to the field's default and reports its path. The
 * small records at the top supply the defaults that the lenient cases expect to see again.
 */
#include "engine/util/json_record.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <functional>
#include <limits>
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

// The defaults are neither zero nor empty, so a field that fell back to its default can be told
// from one that was merely cleared.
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
  // A float widened to double would print its rounding error, for example 0.1f as
  // 0.10000000149011612, so the writer has to work at float precision. The list also covers whole
  // numbers, which keep their ".0", and the largest and smallest positive floats.
  for (const Case& c : {Case{0.757f, "0.757"}, Case{0.91f, "0.91"}, Case{0.1f, "0.1"}, Case{4.0f, "4.0"},
                        Case{-0.3f, "-0.3"}, Case{1e-7f, "1e-07"}, Case{16777216.0f, "16777216.0"},
                        Case{FLT_MAX, "3.4028235e+38"}, Case{FLT_TRUE_MIN, "1e-45"}}) {
    const std::string written = ToJsonText(Level{c.value});
    EXPECT_EQ(written, std::string(R"({"level":)") + c.text + "}") << c.text;
    // The comparison is exact, since a shortest text that loses even the last bit would be wrong.
    EXPECT_EQ(FromJsonText<Level>(written).level, c.value) << c.text << " reads back as the same float";
  }
}

enum class Shade { Light, Dark = 7 };

// Has a field for each kind of value the writer treats in its own way. The vector<bool> matters
// because its elements are proxies and not real bool references.
struct EveryKind {
  std::string text;
  std::int32_t small = 0;
  std::int64_t large = 0;
  unsigned count = 0;
  bool flag = false;
  float fraction = 0;
  double precise = 0;
  Shade shade = Shade::Light;
  std::vector<bool> flags;
  std::vector<std::vector<std::int32_t>> rows;
  std::vector<Outer> outers;
  JSON_FIELDS(text, small, large, count, flag, fraction, precise, shade, flags, rows, outers)
};

// The text is written as the fields are walked; it must be the very bytes
// that building the tree and printing it gives, or stored records would change.
TEST(JsonRecord, TheWrittenTextIsTheTreesPrintingByteForByte) {
  const std::vector<std::string> texts = {
      "",
      "plain",
      "quote \" backslash \\ slash / tab \t newline \n return \r",
      std::string("nul \0 bell \a backspace \b form feed \f unit \x1f delete \x7f", 56),
      "Я спокоен. Ça va. 日本語 🌿 U+10FFFF \xf4\x8f\xbf\xbf",
      "\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xf0\x90\x80\x80",
      // Long plain runs read eight bytes at a time, with what needs a look at every offset of a word.
      "sixteen plain ab\"ninth byte\\ quoted\ttab and a long plain tail of text",
      "0123456789abcdef\x01" + std::string(1000, 'x') + "\xe2\x82\xac",
  };
  // Includes negative zero, whose sign must survive, and infinity and NaN, which JSON cannot
  // express and the tree prints as null.
  const std::vector<float> fractions = {0,
                                        -0.0f,
                                        0.757f,
                                        1e-7f,
                                        3.4028235e38f,
                                        1.4e-45f,
                                        16777216.0f,
                                        123456.7f,
                                        std::numeric_limits<float>::infinity(),
                                        std::numeric_limits<float>::quiet_NaN()};
  // Runs as often as the longer list has entries and wraps round in the shorter one: with 8 texts
  // and 10 fractions, case 8 pairs the first text with infinity.
  for (std::size_t i = 0; i < std::max(texts.size(), fractions.size()); ++i) {
    EveryKind record;
    record.text = texts[i % texts.size()];
    record.small = i % 2 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    record.large = i % 2 ? std::numeric_limits<std::int64_t>::min() : -1234567890123;
    // Starts at the largest unsigned value, which would come out negative if it were written
    // through a signed 32-bit integer.
    record.count = std::numeric_limits<unsigned>::max() - static_cast<unsigned>(i);
    record.flag = i % 2;
    record.fraction = fractions[i % fractions.size()];
    record.precise = i % 3 ? 0.1 + static_cast<double>(i) : 1e300;
    record.shade = i % 2 ? Shade::Dark : Shade::Light;
    // i % 3 yields lists of zero, one and two elements, so empty brackets and the commas between
    // elements are both covered.
    record.flags = std::vector<bool>(i % 3, true);
    record.rows = {{}, {1, -2}, {}};
    record.outers = std::vector<Outer>(i % 3);
    // In every third case outers is empty and has no first element to fill. Otherwise the
    // difficult text is also written deep inside nested records.
    if (!record.outers.empty()) record.outers[0].inner.tags = {record.text, ""};
    const Json tree = record;
    EXPECT_EQ(ToJsonText(record), tree.dump()) << "case " << i;
  }
  EXPECT_EQ(ToJsonText(std::vector<Inner>{}), "[]");

  // Text that is not UTF-8 is refused, as the printer refuses it.
  for (const char* bad : {"\x80", "\xc0\xaf", "\xc2", "\xe0\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                          "\xf5\x80\x80\x80", "ok \xe2\x82", "a long plain text, then \xe2\x82"}) {
    Outer record;
    record.name = bad;
    EXPECT_THROW((void)Json(record).dump(), nlohmann::json::type_error) << "the printer refuses it";
    EXPECT_THROW((void)ToJsonText(record), nlohmann::json::type_error);
  }
}

// Each case puts one value of the wrong type into an otherwise good text: the
// lenient reading leaves that field at its default, reports it once by its
// path and keeps everything else; the strict reading refuses the text.
TEST(JsonRecord, ALenientReadingDefaultsAFieldOfTheWrongTypeAndKeepsTheRest) {
  // Each value differs from the default in Outer or Inner, so a wrongly reset field is visible.
  const Json good = Json::parse(
      R"({"name":"kept","level":0.25,"on":false,"inner":{"count":7,"tags":["a"]},"items":[{"count":1,"tags":["b"]}]})");
  // The bad value is placed at pointer, reported is the dotted path the callback should receive,
  // and expect applies the same fallback to the expected record.
  struct Case {
    const char* pointer;
    Json bad;
    const char* reported;
    std::function<void(Outer&)> expect;
  };
  // Numbers that do not fit an int are refused and not converted: 4294967296 is 2^32 and would
  // wrap to 0 in 32 bits. One bad element resets the whole list, so ["a", 2] gives the default
  // tags and not just "a". Paths leave out list indexes, hence "items.tags" for /items/0/tags.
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
    // The records are compared through their written text, which covers all their fields at once.
    EXPECT_EQ(ToJsonText(read), ToJsonText(expected)) << text.dump();
    EXPECT_ANY_THROW(FromJsonText<Outer>(text.dump())) << text.dump();
  }
  const auto ignore = [](const std::string&, const std::string&) {};
  // Leniency applies to single fields; a text whose top level is not an object, or that does not
  // parse, still throws.
  EXPECT_ANY_THROW(FromJsonTextLenient<Outer>("[]", ignore)) << "not a record at all";
  EXPECT_ANY_THROW(FromJsonTextLenient<Outer>(R"({"name":)", ignore)) << "not JSON";
}

}  // namespace
