#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "content_folder.h"
#include "support/server_process.h"

namespace {

using testsupport::ContentFolder;
using testsupport::ServerProcess;

class AdviceTest : public ::testing::Test {
 protected:
  void SetUp() override { server.Start({"--content", content.Root().string()}); }

  httplib::Result Ask(const std::string& form, httplib::Headers headers = {{"Token", ORVESSA_TEST_API_TOKEN}}) {
    return httplib::Client(server.AppUrl())
        .Post("/api/ai/getAdvice", headers, form, "application/x-www-form-urlencoded");
  }

  ContentFolder content;
  ServerProcess server;
};

bool HasCyrillic(const std::string& text) {
  return text.find("\xD0") != std::string::npos || text.find("\xD1") != std::string::npos;
}

TEST_F(AdviceTest, AnswersCountAffirmationsInTheLanguageAsked) {
  const struct {
    const char* form;
    std::size_t count;
    bool russian;
  } cases[] = {
      {"query=I+cannot+sleep&language_id=en&gender=male&count=3", 3, false},
      {"query=%D1%81%D1%82%D1%80%D0%B5%D1%81%D1%81&language_id=ru&gender=female&count=5", 5, true},
      {"query=&language_id=ru&gender=neutral&count=12", 12, true},
      {"query=x&language_id=de&gender=&count=1", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const auto result = Ask(c.form);
    ASSERT_EQ(result->status, 200);
    const auto body = nlohmann::json::parse(result->body);
    EXPECT_FALSE(body["advice"].get<std::string>().empty());
    ASSERT_EQ(body["affirmations"].size(), c.count);
    std::set<std::string> distinct;
    for (const auto& phrase : body["affirmations"]) {
      EXPECT_EQ(HasCyrillic(phrase), c.russian) << phrase;
      distinct.insert(phrase);
    }
    EXPECT_EQ(distinct.size(), c.count);
  }
}

TEST_F(AdviceTest, QueryAndGenderChooseThePhrases) {
  const auto first = [&](const std::string& form) {
    return nlohmann::json::parse(Ask(form)->body)["affirmations"][0].get<std::string>();
  };
  EXPECT_EQ(first("query=stress+at+night&language_id=en&gender=male&count=1"),
            first("query=so+tired+tonight&language_id=en&gender=male&count=1"));
  EXPECT_NE(first("query=tired&language_id=en&gender=male&count=1"),
            first("query=my+job&language_id=en&gender=male&count=1"));
  // "calm" phrases in Russian agree with the speaker.
  EXPECT_NE(first("query=calm&language_id=ru&gender=male&count=1"),
            first("query=calm&language_id=ru&gender=female&count=1"));
}

TEST_F(AdviceTest, RefusesWithoutTokenOrAUsableCount) {
  EXPECT_EQ(Ask("query=a&language_id=en&gender=male&count=2", {})->status, 401);
  for (const char* count : {"0", "-1", "2x", "", "1000"}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(Ask(std::string("query=a&language_id=en&gender=male&count=") + count)->status, 400);
  }
}

}  // namespace
