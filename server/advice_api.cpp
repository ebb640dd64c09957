/*
 * Answers requests for advice and affirmations from a fixed bilingual bank: the query is made
 * lowercase, each topic is scored by how many of its stems occur in it, the best topic gives the
 * advice line, and phrases are drawn from the topics in score order. Nothing is random, so the
 * same query, language, gender and count give the same answer. The main fields of each decoded
 * form are also kept in a short list under a mutex, which a second route reads back.
 */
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

// The most suggestions one request may ask for.
constexpr int MostAffirmations = 12;

// One subject the bank can speak to. AdviceApi::Register takes the phrases of a named topic by
// position, one per turn, so their order decides which is offered first.
struct Topic {
  std::vector<std::string> words;  // lowercase stems, English and Russian
  const char* adviceEn;
  const char* adviceRu;
  std::array<Phrase, 3> phrases;
};

// The order of the topics matters: it breaks ties between equal scores, and when no stem is found
// the first topic, the one about sleep, gives the advice. The table is built once on first use and
// then stays constant, so the pointers a request collects remain valid. A new stem has to be
// lowercase, since only the query is converted.
const std::vector<Topic>& Bank() {
  static const std::vector<Topic> bank = {
      {{"sleep", "tired", "rest", "night", "сон", "спать", "сплю", "высып", "устал", "отдых", "ноч"},
       "Slow down before bed and let the day go.",
       "Замедлитесь перед сном и отпустите прошедший день.",
       {{{"I rest deeply and wake up refreshed.", "Я глубоко отдыхаю и просыпаюсь бодрым.",
          "Я глубоко отдыхаю и просыпаюсь бодрой.", "Мой сон глубокий, утро приносит бодрость."},
         {"My body knows how to relax.", "Я умею расслабляться.", "Я умею расслабляться.",
          "Моё тело умеет расслабляться."},
         {"I let go of today with gratitude.", "Я благодарен этому дню и отпускаю его.",
          "Я благодарна этому дню и отпускаю его.", "С благодарностью отпускаю этот день."}}}},
      {{"work", "career", "job", "success", "работ", "карьер", "успе"},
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
      {{"confiden", "esteem", "doubt", "уверен", "самооцен", "сомнен"},
       "Notice one thing you did well today; confidence is built from such moments.",
       "Заметьте одно дело, которое вам сегодня удалось: уверенность складывается из таких моментов.",
       {{{"I believe in myself.", "Я верю в себя.", "Я верю в себя.", "Вера в себя всегда со мной."},
         {"I am enough just as I am.", "Я хорош таким, какой я есть.", "Я хороша такой, какая я есть.",
          "Во мне уже есть всё, что нужно."},
         {"I speak and act with confidence.", "Я говорю и действую уверенно.", "Я говорю и действую уверенно.",
          "Мои слова и дела полны уверенности."}}}},
      {{"financ", "money", "wealth", "debt", "финанс", "денеж", "деньг", "долг"},
       "Write down where your money goes this week; clarity brings calm and choice.",
       "Запишите, куда уходят ваши деньги на этой неделе: ясность даёт спокойствие и выбор.",
       {{{"Money comes to me easily and often.", "Деньги приходят ко мне легко и часто.",
          "Деньги приходят ко мне легко и часто.", "Деньги приходят ко мне легко и часто."},
         {"I manage my money wisely.", "Я мудро распоряжаюсь деньгами.", "Я мудро распоряжаюсь деньгами.",
          "Мои деньги служат моим целям."},
         {"I deserve abundance.", "Я достоин изобилия.", "Я достойна изобилия.", "Изобилие естественно для меня."}}}},
      {{"growth", "grow", "develop", "learn", "рост", "развит", "учи"},
       "Choose one small habit and keep it for a week; growth is steady, not sudden.",
       "Выберите одну маленькую привычку и держитесь её неделю: рост бывает постепенным.",
       {{{"Every day I become a better version of myself.", "С каждым днём я становлюсь лучше.",
          "С каждым днём я становлюсь лучше.", "С каждым днём во мне больше хорошего."},
         {"I learn from every experience.", "Я учусь на каждом опыте.", "Я учусь на каждом опыте.",
          "Каждый опыт меня чему-то учит."},
         {"I am open to change.", "Я открыт переменам.", "Я открыта переменам.", "Перемены приносят мне новое."}}}},
      {{"health", "energy", "sport", "здоров", "энерг", "болез", "спорт"},
       "Drink water, take a short walk and go to bed a little earlier tonight.",
       "Выпейте воды, немного пройдитесь и лягте сегодня чуть раньше.",
       {{{"My body is strong and healthy.", "Моё тело сильное и здоровое.", "Моё тело сильное и здоровое.",
          "Моё тело сильное и здоровое."},
         {"I take good care of myself.", "Я бережно забочусь о себе.", "Я бережно забочусь о себе.",
          "Забота о себе для меня естественна."},
         {"I am full of energy.", "Я полон энергии.", "Я полна энергии.", "Во мне много энергии."}}}},
      {{"time", "busy", "hurry", "время", "времен", "спешк", "тороп", "некогда"},
       "Pick the three things that matter most today and let the rest wait.",
       "Выберите три самых важных дела на сегодня, а остальное пусть подождёт.",
       {{{"I have enough time for what matters.", "У меня достаточно времени для главного.",
          "У меня достаточно времени для главного.", "Для главного всегда находится время."},
         {"I do one thing at a time, calmly.", "Я делаю одно дело за раз, спокойно.",
          "Я делаю одно дело за раз, спокойно.", "Одно дело за раз, спокойно и ясно."},
         {"I set my priorities with ease.", "Я легко расставляю приоритеты.", "Я легко расставляю приоритеты.",
          "Приоритеты расставляются легко."}}}},
      {{"communicat", "talk", "people", "shy", "общен", "общат", "люд", "застенч"},
       "Ask someone one honest question today and listen to the answer to the end.",
       "Задайте сегодня кому-нибудь один искренний вопрос и выслушайте ответ до конца.",
       {{{"I express myself clearly and kindly.", "Я выражаю свои мысли ясно и доброжелательно.",
          "Я выражаю свои мысли ясно и доброжелательно.", "Мои мысли звучат ясно и доброжелательно."},
         {"People enjoy talking with me.", "Людям приятно общаться со мной.", "Людям приятно общаться со мной.",
          "Людям приятно общаться со мной."},
         {"I listen and I am heard.", "Я умею слушать, и меня слышат.", "Я умею слушать, и меня слышат.",
          "Меня слышат, и я слышу других."}}}},
      {{"creativ", "idea", "inspir", "творч", "иде", "вдохнов"},
       "Give yourself twenty minutes to make something without judging it.",
       "Подарите себе двадцать минут, чтобы создать что-нибудь, не оценивая результат.",
       {{{"Ideas come to me freely.", "Идеи свободно приходят ко мне.", "Идеи свободно приходят ко мне.",
          "Идеи свободно приходят ко мне."},
         {"I trust my creative voice.", "Я доверяю своему творческому голосу.", "Я доверяю своему творческому голосу.",
          "Мой творческий голос заслуживает доверия."},
         {"I create with joy.", "Я творю с радостью.", "Я творю с радостью.", "Творчество наполняет меня радостью."}}}},
  };
  return bank;
}

// ASCII letters and the capitals of the Russian alphabet (UTF-8) made small, so that answers
// written with a capital letter still match the stems.
std::string LowercaseQuery(std::string text) {
  // Works in place on the UTF-8 bytes: the Russian letters take two bytes in either case, so the
  // length never changes.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      text[i] = static_cast<char>(std::tolower(c));
      continue;
    }
    // The capitals А to Я and Ё all start with the byte D0, so another lead byte needs no work.
    // The length test skips a D0 at the very end of a cut-off text, which has no second byte.
    if (c != 0xD0 || i + 1 >= text.size()) {
      continue;
    }
    const auto next = static_cast<unsigned char>(text[i + 1]);
    // The small letters of this half keep the lead byte: А is D0 90 and а is D0 B0, so adding 20
    // hex to the second byte is enough.
    if (next >= 0x90 && next <= 0x9F) {  // А..П
      text[i + 1] = static_cast<char>(next + 0x20);
    } else if (next >= 0xA0 && next <= 0xAF) {  // Р..Я
      // From р on the small letters have the lead byte D1, so both bytes change: С, D0 A1, becomes
      // с, D1 81.
      text[i] = static_cast<char>(0xD1);
      text[i + 1] = static_cast<char>(next - 0x20);
    } else if (next == 0x81) {  // Ё
      text[i] = static_cast<char>(0xD1);
      text[i + 1] = static_cast<char>(0x91);
    }
    // Steps over the second byte, which has just been dealt with.
    ++i;
  }
  return text;
}

// Only the exact words "male" and "female" choose a gendered Russian form; a missing, empty or
// other value gets the neutral one. In English the gender plays no part.
const char* Wording(const Phrase& phrase, bool russian, const std::string& gender) {
  if (!russian) {
    return phrase.en;
  }
  return gender == "male" ? phrase.ruMale : gender == "female" ? phrase.ruFemale : phrase.ruNeutral;
}

}  // namespace

AdviceApi::AdviceApi(const ApiContext& context) : context(context) {}

// Looks the fields up with find on a const map, so a field that was not sent is stored as null and
// stays distinct from one sent empty.
void AdviceApi::Remember(const std::map<std::string, std::string>& form) {
  // The last hundred are enough for any test and keep a long run's memory flat.
  constexpr std::size_t Kept = 100;
  nlohmann::ordered_json entry = nlohmann::ordered_json::object();
  for (const char* field : {"query", "language_id", "gender", "count"}) {
    const auto found = form.find(field);
    entry[field] = found == form.end() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(found->second);
  }
  // The lock is needed because httplib can run handlers on several threads at once; the entry is
  // built before it, to hold it briefly.
  std::lock_guard lock(askedMutex);
  asked.push_back(std::move(entry));
  // One entry comes in per call, so dropping the oldest is enough to stay at the limit.
  if (asked.size() > Kept) {
    asked.erase(asked.begin());
  }
}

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
    // Called before the count is checked, so a request refused for its count is remembered too. It
    // also has to come before the form[...] lookups below, which add an empty entry for a missing
    // field and would turn its null into an empty string.
    Remember(form);
    int count = 0;
    try {
      std::size_t used = 0;
      // stoi throws for text without a number and for a number too large for an int, which leaves
      // count at 0 and so fails the range check.
      count = std::stoi(form["count"], &used);
      // stoi stops at the first character that is not a digit, so "5x" would pass as 5 without
      // this comparison with the whole length.
      if (used != form["count"].size()) {
        count = 0;
      }
    } catch (const std::exception&) {
    }
    if (count < 1 || count > MostAffirmations) {
      Listener::AnswerText(response, 400, "count must be a whole number from 1 to " + std::to_string(MostAffirmations));
      return;
    }
    const bool russian = form["language_id"] == "ru";  // other languages are answered in English
    const auto query = LowercaseQuery(form["query"]);

    // The topics the query names most come first and give their phrases in turns, so that each of
    // several answers gets one; the other topics fill up what is left.
    std::vector<std::pair<const Topic*, long>> scored;
    // The score counts the different stems found, not how often each occurs: "sleep, sleep" gives
    // 1, while "growth" gives 2 because it also contains the stem "grow". Stems match anywhere
    // inside a word, so "устал" finds "усталость".
    for (const auto& topic : Bank()) {
      scored.emplace_back(&topic, std::count_if(topic.words.begin(), topic.words.end(), [&](const std::string& word) {
        return query.find(word) != std::string::npos;
      }));
    }
    // The sort has to be stable so that topics with equal scores keep the bank's order.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<const Phrase*> chosen;
    // Each turn takes one phrase from every named topic, best score first. For "tired of work" the
    // sleep and work topics score 1 each, so a count of 3 gives the first sleep phrase, the first
    // work phrase and the second sleep phrase. The limit of 3 matches the size of Topic::phrases.
    for (std::size_t turn = 0; turn < 3; ++turn) {
      for (const auto& [topic, named] : scored) {
        if (named > 0) {
          chosen.push_back(&topic->phrases[turn]);
        }
      }
    }
    // Unnamed topics follow whole, in the bank's order. By the end chosen holds each of the bank's
    // 33 phrases once, so a count of up to 12 can be met for any query, even an empty one.
    for (const auto& [topic, named] : scored) {
      for (const auto& phrase : topic->phrases) {
        if (named == 0) {
          chosen.push_back(&phrase);
        }
      }
    }
    nlohmann::ordered_json affirmations = nlohmann::ordered_json::array();
    for (const auto* phrase : chosen) {
      if (static_cast<int>(affirmations.size()) < count) {
        affirmations.push_back(Wording(*phrase, russian, form["gender"]));
      }
    }
    // The front exists because the bank is not empty. With no stem found all scores are 0, and the
    // bank's first topic is still in front.
    const Topic& first = *scored.front().first;
    ApiContext::AnswerJson(response,
                           {{"advice", russian ? first.adviceRu : first.adviceEn}, {"affirmations", affirmations}});
  });

  app.Get("/__advice", [this](const httplib::Request& request, httplib::Response& response) {
    if (!ApiContext::RequireLoopback(request, response)) {
      return;
    }
    // Held while the list is copied into the answer, since a request on another thread may be
    // adding to it.
    std::lock_guard lock(askedMutex);
    ApiContext::AnswerJson(response, {{"requests", asked}});
  });
}

}  // namespace server
