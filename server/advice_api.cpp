#include "advice_api.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "listener.h"
#include "url_form.h"

namespace server {

namespace {

// Russian phrases agree with the speaker's gender; "neutral" gets a wording that avoids it.
struct Phrase {
  const char* en;
  const char* ruMale;
  const char* ruFemale;
  const char* ruNeutral;
};

struct Topic {
  std::vector<std::string> words;  // lowercase stems, English and Russian
  const char* adviceEn;
  const char* adviceRu;
  std::array<Phrase, 3> phrases;
};

const std::vector<Topic>& Bank() {
  static const std::vector<Topic> bank = {
      {{"sleep", "tired", "rest", "night", "сон", "сп", "устал", "отдых", "ноч"},
       "Slow down before bed and let the day go.",
       "Замедлитесь перед сном и отпустите прошедший день.",
       {{{"I rest deeply and wake up refreshed.", "Я глубоко отдыхаю и просыпаюсь бодрым.",
          "Я глубоко отдыхаю и просыпаюсь бодрой.", "Мой сон глубокий, утро приносит бодрость."},
         {"My body knows how to relax.", "Я умею расслабляться.", "Я умею расслабляться.",
          "Моё тело умеет расслабляться."},
         {"I let go of today with gratitude.", "Я благодарен этому дню и отпускаю его.",
          "Я благодарна этому дню и отпускаю его.", "С благодарностью отпускаю этот день."}}}},
      {{"work", "career", "job", "money", "success", "работ", "карьер", "деньг", "успех"},
       "Take one clear step today; progress grows from small steps.",
       "Сделайте сегодня один ясный шаг: успех растёт из малых шагов.",
       {{{"I am capable and my work has value.", "Я способен, и моя работа ценна.", "Я способна, и моя работа ценна.",
          "Мои способности и мой труд ценны."},
         {"Opportunities come to me easily.", "Возможности легко приходят ко мне.",
          "Возможности легко приходят ко мне.", "Возможности легко приходят ко мне."},
         {"I am ready for success.", "Я готов к успеху.", "Я готова к успеху.", "Успех уже на пути ко мне."}}}},
      {{"love", "relationship", "partner", "lonely", "friend", "люб", "отношен", "партн", "одино", "друз"},
       "Be kind to yourself first; warmth you give returns.",
       "Начните с доброты к себе: тепло, которое вы дарите, возвращается.",
       {{{"I am worthy of love.", "Я достоин любви.", "Я достойна любви.", "Любовь естественна для меня."},
         {"I give and receive love freely.", "Я свободно дарю и принимаю любовь.", "Я свободно дарю и принимаю любовь.",
          "Любовь свободно течёт через меня."},
         {"The people around me value me.", "Люди рядом ценят меня.", "Люди рядом ценят меня.",
          "Люди рядом ценят меня."}}}},
      {{"calm", "stress", "anxi", "fear", "worry", "спокой", "стресс", "тревог", "страх", "волну"},
       "Breathe slowly; this moment is safe.",
       "Дышите медленно: в этот момент вы в безопасности.",
       {{{"I am calm and in control.", "Я спокоен и владею собой.", "Я спокойна и владею собой.",
          "Во мне спокойствие и уверенность."},
         {"With every breath I relax more.", "С каждым вдохом я расслабляюсь всё больше.",
          "С каждым вдохом я расслабляюсь всё больше.", "С каждым вдохом приходит расслабление."},
         {"I am safe here and now.", "Я в безопасности здесь и сейчас.", "Я в безопасности здесь и сейчас.",
          "Здесь и сейчас безопасно."}}}},
  };
  return bank;
}

std::string Lowercase(std::string text) {
  // ASCII only; Russian stems are matched as written, which covers lowercase input.
  for (auto& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

const char* Wording(const Phrase& phrase, bool russian, const std::string& gender) {
  if (!russian) {
    return phrase.en;
  }
  return gender == "male" ? phrase.ruMale : gender == "female" ? phrase.ruFemale : phrase.ruNeutral;
}

}  // namespace

AdviceApi::AdviceApi(const ApiContext& context) : context(context) {}

void AdviceApi::Register(Listener& app) {
  app.Post("/api/ai/getAdvice", [this](const httplib::Request& request, httplib::Response& response) {
    if (!context.RequireToken(request, response)) {
      return;
    }
    std::map<std::string, std::string> form;
    try {
      form = UrlForm::DecodeByName(request.body);
    } catch (const std::invalid_argument& error) {
      Listener::AnswerText(response, 400, error.what());
      return;
    }
    int count = 0;
    try {
      std::size_t used = 0;
      count = std::stoi(form["count"], &used);
      if (used != form["count"].size()) {
        count = 0;
      }
    } catch (const std::exception&) {
    }
    const int most = static_cast<int>(Bank().size() * 3);
    if (count < 1 || count > most) {
      Listener::AnswerText(response, 400, "count must be a whole number from 1 to " + std::to_string(most));
      return;
    }
    const bool russian = form["language_id"] == "ru";  // other languages are answered in English
    const auto query = Lowercase(form["query"]);

    // Topics the query names come first, the rest after, so there are always enough.
    std::vector<const Topic*> order;
    for (const auto& topic : Bank()) {
      order.push_back(&topic);
    }
    std::stable_partition(order.begin(), order.end(), [&](const Topic* topic) {
      return std::any_of(topic->words.begin(), topic->words.end(),
                         [&](const std::string& word) { return query.find(word) != std::string::npos; });
    });
    nlohmann::ordered_json affirmations = nlohmann::ordered_json::array();
    for (const auto* topic : order) {
      for (const auto& phrase : topic->phrases) {
        if (static_cast<int>(affirmations.size()) < count) {
          affirmations.push_back(Wording(phrase, russian, form["gender"]));
        }
      }
    }
    ApiContext::AnswerJson(
        response, {{"advice", russian ? order[0]->adviceRu : order[0]->adviceEn}, {"affirmations", affirmations}});
  });
}

}  // namespace server
