/*
 * Plain records for the content documents, each listing its members in JSON_FIELDS so that the
 * reader can fill them by name. Member names are therefore the keys of the documents, and renaming
 * one breaks the reading of it. The "Object" records are the outer wrappers, each holding one list
 * that DataService takes out and keeps.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/util/json_fields.h"
#include "engine/util/lazy_text_list.h"

namespace app {

// Records of the content documents, read by field-name mapping.

struct Language {
  std::string name;
  std::string lang_code;
  JSON_FIELDS(name, lang_code)
};

struct Config {
  std::string appVersion;
  int version = 0;
  int musicVersion = 0;
  int picturesVersion = 0;
  int languagesVersion = 0;
  int voicesVersion = 0;
  int articlesVersion = 0;
  int notificationsVersion = 0;
  std::vector<Language> languages;
  JSON_FIELDS(appVersion, version, musicVersion, picturesVersion, languagesVersion, voicesVersion, articlesVersion,
              notificationsVersion, languages)
};

struct Voice {
  std::string id;
  std::string name;
  std::string imageType;
  JSON_FIELDS(id, name, imageType)
};

// The id is also the key under which the chosen voice and its stored pack version are looked up in
// the preferences, so changing an id loses both.
struct Category {
  std::string id;
  std::string name;
  int icon = 0;
  int image_id = 0;
  bool is_new = false;
  // Compared with the version stored for the category's voice; a difference in either direction
  // causes a new download.
  int audio_version = 0;
  // Used when the preferences hold no voice chosen for this category.
  std::string default_voice;
  std::string description;
  std::string session;
  bool default_category = false;
  std::string sex;
  // Read from the registry's document when first used: a long catalogue's start reads none.
  engine::LazyTextList phrases;
  std::vector<Voice> voices;
  bool is_favorite = false;
  JSON_FIELDS(id, name, icon, image_id, is_new, audio_version, default_voice, description, session, default_category,
              sex, phrases, voices, is_favorite)

  // The favourites pseudo-category, built when favourites are listened to.
  static Category Favorites(std::vector<std::string> phrases);
  // The own-phrases pseudo-category; it can be voiced by every known voice.
  static Category OwnPhrases(std::vector<std::string> phrases, std::vector<Voice> voices);
};

// Serves both the categories document and the psychology document, which have the same shape.
struct CategoriesObject {
  std::vector<Category> categories;
  JSON_FIELDS(categories)
};

struct VoicesObject {
  std::vector<Voice> voices;
  JSON_FIELDS(voices)
};

// The order in the document matters: the first entry supplies the default music. Two entries with
// one id make a lookup of that id throw.
struct Music {
  int id = 0;
  bool is_new = false;
  std::string type;
  std::string url;
  std::string name;
  std::string category;
  std::string image;
  JSON_FIELDS(id, is_new, type, url, name, category, image)
};

struct MusicObject {
  std::vector<Music> musics;
  JSON_FIELDS(musics)
};

struct Picture {
  int id = 0;
  std::string url;
  JSON_FIELDS(id, url)
};

struct PictureObject {
  std::vector<Picture> pictures;
  JSON_FIELDS(pictures)
};

struct NotificationType {
  int id = 0;
  std::string name;
  std::string code;
  JSON_FIELDS(id, name, code)
};

// Holds its type as a whole record beside the type's id, so NotificationType has to be defined
// above.
struct Notification {
  int id = 0;
  std::string title;
  std::string text;
  int notification_type_id = 0;
  NotificationType notification_type;
  JSON_FIELDS(id, title, text, notification_type_id, notification_type)
};

struct NotificationObject {
  std::vector<Notification> notifications;
  JSON_FIELDS(notifications)
};

struct Article {
  int id = 0;
  std::string title;
  std::string text;
  std::string updated_at;
  int icon = 0;
  JSON_FIELDS(id, title, text, updated_at, icon)
};

struct ArticlesObject {
  std::vector<Article> articles;
  JSON_FIELDS(articles)
};

}  // namespace app
