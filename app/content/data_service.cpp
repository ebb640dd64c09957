/*
 * Turns the content documents into records and answers lookups on them. Each setter parses a whole
 * document and replaces the list it filled before, while the Parse functions return the result and
 * leave the service unchanged. Lookups return pointers or references into the stored lists, so
 * these must not be kept across a later call of the matching setter. The two pseudo-categories and
 * the path of a phrase's sound file are also made here.
 */
#include "app/content/data_service.h"

#include "app/prefs/prefs_service.h"
#include "engine/core/error.h"
#include "engine/files/files.h"
#include "engine/util/json_record.h"
#include "engine/util/json_text_reader.h"

namespace app {
namespace {

// Compares the member that field points to, and returns null when no record matches. The scan goes
// on after a match in order to find duplicates: two records with the wanted id throw, while
// duplicates of other ids go unnoticed.
template <class Record, class Field, class Id>
const Record* FindUnique(const std::vector<Record>& records, Field field, const Id& id, const char* what) {
  const Record* found = nullptr;
  for (const auto& r : records) {
    if (r.*field != id) continue;
    if (found) throw engine::Error(std::string("Two ") + what + " records share one id");
    found = &r;
  }
  return found;
}

}  // namespace

Category Category::Favorites(std::vector<std::string> phrases) {
  Category c;
  c.name = "Favorite";
  // Keep the spelling: the id is handed to the preferences when the voice is looked up, so another
  // one would miss a saved choice.
  c.id = "favorits";
  c.is_favorite = true;
  c.phrases = std::move(phrases);
  return c;
}

// Leaves default_voice empty, so the voice has to come from the preferences.
Category Category::OwnPhrases(std::vector<std::string> phrases, std::vector<Voice> voices) {
  Category c;
  c.id = "my_phrases_category";
  c.name = "My phrases";
  c.phrases = std::move(phrases);
  c.voices = std::move(voices);
  return c;
}

void DataService::Awake() { ClaimInstance(true); }

// Here and in the setters below the parsing finishes before the assignment, so if it throws, the
// earlier records stay in place.
void DataService::SetConfigObject(std::string_view jsonData) { config = ParseConfig(jsonData); }
void DataService::SetCategoriesObject(std::string_view jsonData) { categoryRecords = ParseCategories(jsonData); }
void DataService::SetPsychologyObject(std::string_view jsonData) { psychologyRecords = ParseCategories(jsonData); }
void DataService::SetMusicObject(std::string_view jsonData) { musicRecords = ParseMusic(jsonData); }
void DataService::SetPictureObject(std::string_view jsonData) { pictureRecords = ParsePictures(jsonData); }
void DataService::SetNotificationsObject(std::string_view jsonData) {
  notificationRecords = ParseNotifications(jsonData);
}
void DataService::SetArticlesObject(std::string_view jsonData) { articleRecords = ParseArticles(jsonData); }
void DataService::SetVoicesObject(std::string_view jsonData) { voiceRecords = ParseVoices(jsonData); }
void DataService::SetTranslationsObject(std::string_view jsonData) { translations = ParseTranslations(jsonData); }

Config DataService::ParseConfig(std::string_view jsonData) { return engine::FromJsonText<Config>(jsonData); }

// Copies the text into a shared string because the phrases are read from the document later, when
// the caller's buffer behind the view may be gone.
std::vector<Category> DataService::ParseCategories(std::string_view jsonData) {
  return ParseCategories(std::make_shared<const std::string>(jsonData));
}

std::vector<Category> DataService::ParseCategories(std::shared_ptr<const std::string> document) {
  return engine::ReadJsonRecord<CategoriesObject>(document).categories;
}

// The list is a member of a temporary, so it is moved out and not copied; the same holds for the
// parsers below that return a list.
std::vector<Music> DataService::ParseMusic(std::string_view jsonData) {
  return engine::FromJsonText<MusicObject>(jsonData).musics;
}

std::vector<Picture> DataService::ParsePictures(std::string_view jsonData) {
  return engine::FromJsonText<PictureObject>(jsonData).pictures;
}

std::vector<Notification> DataService::ParseNotifications(std::string_view jsonData) {
  return engine::FromJsonText<NotificationObject>(jsonData).notifications;
}

std::vector<Article> DataService::ParseArticles(std::string_view jsonData) {
  return engine::FromJsonText<ArticlesObject>(jsonData).articles;
}

std::vector<Voice> DataService::ParseVoices(std::string_view jsonData) {
  return engine::FromJsonText<VoicesObject>(jsonData).voices;
}

Translations DataService::ParseTranslations(std::string_view jsonData) {
  return engine::FromJsonText<Translations>(jsonData);
}

const Category* DataService::GetCategoryById(std::string_view id) const {
  return FindUnique(categoryRecords, &Category::id, id, "category");
}

const Music* DataService::GetMusicByID(int id) const { return FindUnique(musicRecords, &Music::id, id, "music"); }

const Picture* DataService::GetPictureById(int id) const {
  return FindUnique(pictureRecords, &Picture::id, id, "picture");
}

// An empty list throws, as there is no first entry to refer to. The reference points into the
// stored record and ends with it.
const std::string& DataService::GetDefaultMusicUrl() const {
  if (musicRecords.empty()) throw engine::Error("The music list is empty");
  return musicRecords.front().url;
}

// Phrase files are numbered by their place in the category, from zero: voice "anna" and index 0
// give "Audio/anna/0.mp3" under the data folder. The path is only built, not checked, and the
// voice goes in as stored, so callers that write or probe must check it first.
std::string DataService::GetCategoriesPhrasePath(const Category& category, int index) {
  const std::string voice = PrefsService::GetCategoryVoice(category.id, category.default_voice);
  return engine::JoinPath(engine::JoinPath(engine::JoinPath(engine::PersistentDataPath(), "Audio"), voice),
                          std::to_string(index) + ".mp3");
}

}  // namespace app
