/*
 * Checks that a table of {{NAME}} placeholders replaces known names in a text and leaves
 * everything else as it was.
 */
#include "placeholder_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using server::PlaceholderTable;

TEST(PlaceholderTableTest, FillsEveryNameInOnePass) {
  PlaceholderTable table;
  table.Set("{{CDN_BASE}}", "http://127.0.0.1:9");
  // Set twice to show that the later value replaces the earlier one.
  table.Set("{{APP_BASE}}", "wrong");
  table.Set("{{APP_BASE}}", "http://127.0.0.1:8");
  // This value is itself a known name, so filling the output again would turn {{SELF}} into the
  // address.
  table.Set("{{SELF}}", "{{CDN_BASE}}");
  struct Case {
    std::string name;
    std::string text;
    std::string filled;
  };
  // With extra braces the match starts at the second '{': the first is copied, the name is
  // replaced and the two spare '}' remain.
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"the whole text", "{{CDN_BASE}}", "http://127.0.0.1:9"},
      {"at both ends", "{{CDN_BASE}}/a/{{APP_BASE}}", "http://127.0.0.1:9/a/http://127.0.0.1:8"},
      {"adjacent", "{{APP_BASE}}{{CDN_BASE}}{{APP_BASE}}", "http://127.0.0.1:8http://127.0.0.1:9http://127.0.0.1:8"},
      {"inside JSON", R"({"url":"{{CDN_BASE}}/x.mp3"})", R"({"url":"http://127.0.0.1:9/x.mp3"})"},
      {"unknown names stay", "{{OTHER}} {{cdn_base}} {{CDN_BASE }}", "{{OTHER}} {{cdn_base}} {{CDN_BASE }}"},
      {"unfinished name at the end", "x{{CDN_BASE", "x{{CDN_BASE"},
      {"extra braces around", "{{{CDN_BASE}}}}", "{http://127.0.0.1:9}}"},
      {"braces only", "{{{{}}}}", "{{{{}}}}"},
      {"a value is not filled again", "{{SELF}}", "{{CDN_BASE}}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.Fill(c.text), c.filled) << c.name;
  }
  EXPECT_EQ(PlaceholderTable().Fill("{{CDN_BASE}}"), "{{CDN_BASE}}") << "no names";
  // A name has to carry its braces.
  EXPECT_THROW(table.Set("CDN_BASE", "x"), std::invalid_argument);
}

}  // namespace
