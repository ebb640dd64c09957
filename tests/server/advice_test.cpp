/*
 * Posts forms to /api/ai/getAdvice on a real server process and checks the JSON that comes back.
 * The fixture starts a fresh server on an empty temporary folder before each test, and the tests
 * reach it through one helper that adds the API token unless told otherwise. They cover how many
 * phrases are returned and in which language, how query and gender steer the choice, and which
 * requests are refused.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "content_folder.h"
#include "support/server_process.h"

namespace {

using testsupport::ContentFolder;
using testsupport::ServerProcess;

class AdviceTest : public ::testing::Test {
 protected:
  // SetUp runs before each test body, so AppUrl() already names a listening server when Ask uses
  // it.
  void SetUp() override { server.Start({"--content", content.Root().string()}); }

  // The default header carries the valid token; passing {} sends none, which is how the 401 case
  // is made.
  httplib::Result Ask(const std::string& form, httplib::Headers headers = {{"Token", ORVESSA_TEST_API_TOKEN}}) {
    return httplib::Client(server.AppUrl())
        .Post("/api/ai/getAdvice", headers, form, "application/x-www-form-urlencoded");
  }

  // Members are destroyed in reverse order, so the server object goes before the folder it reads
  // from is deleted. Keep this order.
  ContentFolder content;
  ServerProcess server;
};

// Looks for the UTF-8 lead bytes 0xD0 and 0xD1, one of which starts every Russian letter. A lead
// byte cannot occur inside another character, so one hit is proof.
bool HasCyrillic(const std::string& text) {
  return text.find("\xD0") != std::string::npos || text.find("\xD1") != std::string::npos;
}

// An empty query, an empty gender and language "de" are still answered with 200; "de" must give
// text without Cyrillic.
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
    // A set drops repeats: five phrases with one repeated would leave 4 entries and fail the size
    // check below.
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
  // The two queries share no whole word yet must open with the same phrase, so the match cannot be
  // on the literal text.
  EXPECT_EQ(first("query=stress+at+night&language_id=en&gender=male&count=1"),
            first("query=so+tired+tonight&language_id=en&gender=male&count=1"));
  // Without this contrast, a server that gave one fixed phrase to everybody would pass the
  // equality above.
  EXPECT_NE(first("query=tired&language_id=en&gender=male&count=1"),
            first("query=my+job&language_id=en&gender=male&count=1"));
  // "calm" phrases in Russian agree with the speaker.
  EXPECT_NE(first("query=calm&language_id=ru&gender=male&count=1"),
            first("query=calm&language_id=ru&gender=female&count=1"));
}

// The questionnaire sends its answers as one text ("A, B, C, "): each topic the answers name gives
// one of the five phrases first, so different answers come back as different categories, capital
// letters of either language included.
TEST_F(AdviceTest, QuestionnaireAnswersChooseAPhraseOfEachTopicTheyName) {
  // Appends count=5 itself, so the form passed in must not hold a count. The order of the phrases
  // is kept, because the checks below depend on it.
  const auto five = [&](const std::string& form) {
    std::vector<std::string> phrases;
    const auto body = nlohmann::json::parse(Ask(form + "&count=5")->body);
    for (const auto& phrase : body["affirmations"]) {
      phrases.push_back(phrase);
    }
    return phrases;
  };
  // Two of the answers are about money but count as one topic: money phrases stand at 0, 2 and 4,
  // creativity phrases at 1 and 3.
  const auto money = five("query=Finances%2C+Money+worries%2C+Creativity%2C+&language_id=en&gender=male");
  EXPECT_EQ(money, (std::vector<std::string>{"Money comes to me easily and often.", "Ideas come to me freely.",
                                             "I manage my money wisely.", "I trust my creative voice.",
                                             "I deserve abundance."}));
  const auto love =
      five("query=Love+and+relationships%2C+Low+self-esteem%2C+Never+enough+time%2C+&language_id=en&gender=male");
  // Three topics give the first three phrases in the order of the answers; the last two are left
  // open.
  EXPECT_EQ(std::vector<std::string>(love.begin(), love.begin() + 3),
            (std::vector<std::string>{"I am worthy of love.", "I believe in myself.",
                                      "I have enough time for what matters."}));
  // "Здоровье, Творчество, " from the Russian questionnaire, worded for a woman.
  const auto russian = five(
      "query=%D0%97%D0%B4%D0%BE%D1%80%D0%BE%D0%B2%D1%8C%D0%B5%2C+%D0%A2%D0%B2%D0%BE%D1%80%D1%87%D0%B5%D1%81%D1%82%D0%"
      "B2%D0%BE%2C+&language_id=ru&gender=female");
  EXPECT_EQ(std::vector<std::string>(russian.begin(), russian.begin() + 2),
            (std::vector<std::string>{"Моё тело сильное и здоровое.", "Идеи свободно приходят ко мне."}));
  // The feminine "полна" shows that gender also shapes phrases after the first one of each topic.
  EXPECT_EQ(russian[4], "Я полна энергии.");
  // "Стать успешнее, ": success only; no stem of another topic hides inside its words.
  const auto success = five(
      "query=%D0%A1%D1%82%D0%B0%D1%82%D1%8C+%D1%83%D1%81%D0%BF%D0%B5%D1%88%D0%BD%D0%B5%D0%B5%2C+&language_id=ru&gender="
      "male");
  // With a single topic, its phrases follow one another with nothing from another topic between
  // them.
  EXPECT_EQ(std::vector<std::string>(success.begin(), success.begin() + 3),
            (std::vector<std::string>{"Я способен, и моя работа ценна.", "Возможности легко приходят ко мне.",
                                      "Я готов к успеху."}));
}

TEST_F(AdviceTest, RefusesWithoutTokenOrAUsableCount) {
  EXPECT_EQ(Ask("query=a&language_id=en&gender=male&count=2", {})->status, 401);
  // The rest of the form is valid, so only the count can cause the 400. "2x" must not be read as
  // 2, and as 12 is accepted above, the upper limit lies from 12 to 999.
  for (const char* count : {"0", "-1", "2x", "", "1000"}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(Ask(std::string("query=a&language_id=en&gender=male&count=") + count)->status, 400);
  }
}

}  // namespace
