/*
 * Checks that reading a JSON text straight into a record gives what reading through a tree gives.
 * A table of texts runs through ReadJsonRecord and FromJsonText, and Outcome turns each result
 * into a string, record or error alike, so one comparison covers success and failure.
 * TryReadJsonRecordDirectly is then called on its own, because the first two calls cannot show
 * which way a text was read. A second test uses a record with a float field, which the direct
 * reading declines.
 */
#include "engine/util/json_text_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::FromJsonText;
using engine::ReadJsonRecord;
using engine::ToJsonText;
using engine::TryReadJsonRecordDirectly;

// Appears in Doc both as a list element and as a single member, so nested records are read in both
// places. An element such as {} leaves id empty and n at 0.
struct Voice {
  std::string id;
  int n = 0;
  JSON_FIELDS(id, n)
};

// Several defaults differ from zero and empty on purpose: a key that is missing or null must leave
// 7, true or {"default"} in place, while "tags":[] must replace the list. With plain zero defaults
// the two results would look the same.
struct Doc {
  std::string name = "unnamed";
  std::int32_t small = 7;
  std::uint32_t count = 0;
  std::int64_t large = 0;
  bool on = true;
  std::vector<std::string> tags = {"default"};
  std::vector<Voice> voices;
  Voice main;
  JSON_FIELDS(name, small, count, large, on, tags, voices, main)
};

// What a reading gives: the record as text, or the error's message.
template <class Read>
std::string Outcome(Read read) {
  // Rendering the record happens inside the try as well, so an exception from ToJsonText also
  // counts as an outcome. The "record " and "error " prefixes keep a record's text from ever
  // equalling an error message.
  try {
    return "record " + ToJsonText(read());
  } catch (const std::exception& e) {
    return std::string("error ") + e.what();
  }
}

// Zero or fewer times gives an empty string. The table uses it for nesting far too deep to write
// out.
std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

// What TryReadJsonRecordDirectly must do with a text: Direct means it returns a record, Tree means
// it returns nothing, and Either leaves that choice unchecked.
enum class Path { Direct, Tree, Either };

TEST(JsonTextReader, ReadsWhatTheTreeReadsAndFailsAsItFails) {
  struct Case {
    const char* name;
    // A std::string and not a C string, since one case holds a NUL byte. Its length of 13 is given
    // by hand: 11 characters up to the quote after a, then the NUL and the closing brace.
    std::string text;
    Path path;
  };
  const Case cases[] = {
      {"every kind of field",
       R"({"name":"n","small":-5,"count":4294967295,"large":-9223372036854775808,"on":false,"tags":["a","b"],)"
       R"("voices":[{"id":"v","n":2},{}],"main":{"id":"m"}})",
       Path::Direct},
      {"unknown keys of every kind",
       R"({"x":{"a":[1,2.5e3,-0.1E-2,true,false,null,"s\u00e9",{},[[]]],"b":[]},"name":"n"})", Path::Direct},
      {"escapes and raw UTF-8",
       "{\"name\":\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\\u0041\\u00e9\\u20AC\\ud83d\\ude00 "
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"
       "\\u0000!\"}",
       Path::Direct},
      {"an escaped key", R"({"n\u0061me":"x","\"":1})", Path::Direct},
      {"nulls keep the defaults", R"({"name":null,"tags":null,"small":null,"main":null})", Path::Direct},
      {"empty lists replace the defaults", R"({"tags":[],"voices":[],"main":{}})", Path::Direct},
      {"the limits of each integer", R"({"small":2147483647,"count":0,"large":9223372036854775807,"n":-0})",
       Path::Direct},
      {"minus zero", R"({"small":-0})", Path::Direct},
      {"whitespace everywhere", " \t\r\n{ \"name\" : \"x\" ,\n\"tags\" :\t[ \"a\" , \"b\" ] , \"main\" : { } } \n",
       Path::Direct},
      {"a long integer in an unknown key", R"({"x":123456789012345678901234567890})", Path::Either},
      {"an underflowing fraction in an unknown key", R"({"x":1e-400})", Path::Either},
      {"deep nesting in an unknown key", "{\"x\":" + Repeat("[", 100000) + Repeat("]", 100000) + "}", Path::Direct},
      {"a repeated key", R"({"name":"a","name":"b"})", Path::Tree},
      {"a repeated key ending in null", R"({"name":"a","name":null})", Path::Tree},
      {"a repeated key, first of the wrong type", R"({"name":5,"name":"b"})", Path::Tree},
      {"a byte-order mark", "\xef\xbb\xbf{\"name\":\"x\"}", Path::Tree},
      {"empty text", "", Path::Tree},
      {"only whitespace", "  \n", Path::Tree},
      {"a list at the top", "[]", Path::Tree},
      {"null at the top", "null", Path::Tree},
      {"cut short", R"({"name":"x")", Path::Tree},
      {"cut inside a string", R"({"name":"x)", Path::Tree},
      {"a trailing comma", R"({"name":"x",})", Path::Tree},
      {"a trailing comma in a list", R"({"tags":["a",]})", Path::Tree},
      {"more after the record", R"({"name":"x"} x)", Path::Tree},
      {"a second record", R"({"name":"x"}{})", Path::Tree},
      {"an unquoted key", R"({name:"x"})", Path::Tree},
      {"single quotes", R"({'name':'x'})", Path::Tree},
      {"a comment", R"({"name":"x"/* c */})", Path::Tree},
      {"text where an int belongs", R"({"small":"5"})", Path::Tree},
      {"a fraction where an int belongs", R"({"small":1.0})", Path::Tree},
      {"an exponent where an int belongs", R"({"small":1e2})", Path::Tree},
      {"an int past 32 bits", R"({"small":2147483648})", Path::Tree},
      {"a negative count", R"({"count":-1})", Path::Tree},
      {"an int past 64 bits", R"({"large":9223372036854775808})", Path::Tree},
      {"a number where a text belongs", R"({"name":5})", Path::Tree},
      {"a number where a bool belongs", R"({"on":1})", Path::Tree},
      {"a text where a list belongs", R"({"tags":"a"})", Path::Tree},
      {"a number in a list of texts", R"({"tags":[1]})", Path::Tree},
      {"null in a list of texts", R"({"tags":[null]})", Path::Tree},
      {"a number in a list of records", R"({"voices":[5]})", Path::Tree},
      {"a list where a record belongs", R"({"main":[]})", Path::Tree},
      {"a leading zero", R"({"x":01})", Path::Tree},
      {"a lone minus", R"({"x":-})", Path::Tree},
      {"a dot without digits", R"({"x":1.})", Path::Tree},
      {"a leading dot", R"({"x":.5})", Path::Tree},
      {"a plus sign", R"({"x":+1})", Path::Tree},
      {"an exponent without digits", R"({"x":1e})", Path::Tree},
      {"an overflowing fraction", R"({"x":1e400})", Path::Tree},
      {"an overflowing negative fraction", R"({"x":-1e400})", Path::Tree},
      {"NaN", R"({"x":NaN})", Path::Tree},
      {"a raw control character", "{\"name\":\"a\x01\"}", Path::Tree},
      {"a raw newline in a text", "{\"name\":\"a\nb\"}", Path::Tree},
      {"a NUL byte between values", std::string("{\"name\":\"a\"\0}", 13), Path::Tree},
      {"a broken two-byte sequence", "{\"name\":\"\xc3\x28\"}", Path::Tree},
      {"an overlong form", "{\"name\":\"\xc0\xaf\"}", Path::Tree},
      {"an encoded surrogate", "{\"name\":\"\xed\xa0\x80\"}", Path::Tree},
      {"a code point past U+10FFFF", "{\"name\":\"\xf4\x90\x80\x80\"}", Path::Tree},
      {"a sequence cut by the quote", "{\"name\":\"\xe2\x82\"}", Path::Tree},
      {"a lone high surrogate", R"({"name":"\ud800"})", Path::Tree},
      {"a high surrogate before a letter", R"({"name":"\ud800\u0041"})", Path::Tree},
      {"a lone low surrogate", R"({"name":"\udc00"})", Path::Tree},
      {"an unknown escape", R"({"name":"\x41"})", Path::Tree},
      {"a bad hex digit", R"({"name":"\u12G4"})", Path::Tree},
      {"a cut escape", R"({"name":"\u12"})", Path::Tree},
      {"a cut literal", R"({"on":tru})", Path::Tree},
      {"a longer literal", R"({"on":falsey})", Path::Tree},
      {"a capital literal", R"({"on":True})", Path::Tree},
      {"deep nesting left open", "{\"x\":" + Repeat("[", 100000), Path::Tree},
      {"a bad value deep in an unknown key", R"({"x":[[{"a":[1,]}]]})", Path::Tree},
  };
  for (const Case& c : cases) {
    // Both sides must match word for word, error messages included, so a caller cannot tell which
    // way a text was read. This holds for the Either cases too.
    EXPECT_EQ(Outcome([&] { return ReadJsonRecord<Doc>(c.text); }), Outcome([&] { return FromJsonText<Doc>(c.text); }))
        << c.name;
    // An empty optional means the text was declined, not that it is wrong; the tree then decides
    // between a record and an error.
    const bool direct = TryReadJsonRecordDirectly<Doc>(c.text).has_value();
    if (c.path == Path::Direct) {
      EXPECT_TRUE(direct) << c.name << ": read without the tree";
    } else if (c.path == Path::Tree) {
      EXPECT_FALSE(direct) << c.name << ": left to the tree";
    }
  }
}

// The text here is plain and well-formed, so only the type of the level field can make the direct
// reading decline.
TEST(JsonTextReader, RecordsWithFieldsItDoesNotReadGoThroughTheTree) {
  struct WithFraction {
    std::string name;
    float level = 0;
    JSON_FIELDS(name, level)
  };
  const std::string text = R"({"name":"x","level":0.5})";
  EXPECT_FALSE(TryReadJsonRecordDirectly<WithFraction>(text).has_value());
  // 0.5 has an exact binary form, so comparing floats with == is reliable here.
  EXPECT_EQ(ReadJsonRecord<WithFraction>(text).level, 0.5f);
}

}  // namespace
