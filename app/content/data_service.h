#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/content/content_records.h"
#include "app/content/translations.h"
#include "engine/core/component.h"
#include "engine/core/single_instance.h"

namespace app {

// The content registry: parses each content document into records and holds
// them for the rest of the run. Filled once per start by the start scene;
// never written back. Other code keeps references into these lists.
class DataService : public engine::Component, public engine::SingleInstance<DataService> {
 public:
  Config config;
  std::optional<Translations> translations;

  const std::vector<Category>& categories() const { return categoryRecords; }
  void set_categories(std::vector<Category> v) { categoryRecords = std::move(v); }
  const std::vector<Category>& psychology() const { return psychologyRecords; }
  void set_psychology(std::vector<Category> v) { psychologyRecords = std::move(v); }
  const std::vector<Music>& music() const { return musicRecords; }
  void set_music(std::vector<Music> v) { musicRecords = std::move(v); }
  const std::vector<Picture>& pictures() const { return pictureRecords; }
  void set_pictures(std::vector<Picture> v) { pictureRecords = std::move(v); }
  const std::vector<Notification>& notifications() const { return notificationRecords; }
  void set_notifications(std::vector<Notification> v) { notificationRecords = std::move(v); }
  const std::vector<Article>& articles() const { return articleRecords; }
  void set_articles(std::vector<Article> v) { articleRecords = std::move(v); }
  const std::vector<Voice>& voices() const { return voiceRecords; }
  void set_voices(std::vector<Voice> v) { voiceRecords = std::move(v); }
  bool isOfflineMode() const { return offlineMode; }

  // Each parses its document and replaces the field; a text that does not
  // parse, or has the wrong shape, throws and leaves the field as it was.
  void SetConfigObject(std::string_view jsonData);
  void SetCategoriesObject(std::string_view jsonData);
  void SetPsychologyObject(std::string_view jsonData);
  void SetMusicObject(std::string_view jsonData);
  void SetPictureObject(std::string_view jsonData);
  void SetNotificationsObject(std::string_view jsonData);
  void SetArticlesObject(std::string_view jsonData);
  void SetVoicesObject(std::string_view jsonData);
  void SetTranslationsObject(std::string_view jsonData);

  // The records each setter would keep, built without touching the registry;
  // they throw as the setters do. Categories and psychologist topics share one.
  static Config ParseConfig(std::string_view jsonData);
  static std::vector<Category> ParseCategories(std::string_view jsonData);
  // The same from a document the records keep: each category's phrases are read when first used.
  static std::vector<Category> ParseCategories(std::shared_ptr<const std::string> document);
  static std::vector<Music> ParseMusic(std::string_view jsonData);
  static std::vector<Picture> ParsePictures(std::string_view jsonData);
  static std::vector<Notification> ParseNotifications(std::string_view jsonData);
  static std::vector<Article> ParseArticles(std::string_view jsonData);
  static std::vector<Voice> ParseVoices(std::string_view jsonData);
  static Translations ParseTranslations(std::string_view jsonData);

  void SetOfflineMode() { offlineMode = true; }

  // Lookups expect unique ids; a repeated id is a fault of the document and throws.
  const Category* GetCategoryById(std::string_view id) const;
  const Music* GetMusicByID(int id) const;
  const Picture* GetPictureById(int id) const;
  // The first track's address; throws when the music list is empty.
  const std::string& GetDefaultMusicUrl() const;

  static std::string ConvertLocalPart(const std::string& path) { return "file:///" + path; }
  // <persistent data>/Audio/<voice chosen for the category>/<index>.mp3
  static std::string GetCategoriesPhrasePath(const Category& category, int index);

 protected:
  void Awake() override;

 private:
  std::vector<Category> categoryRecords;
  std::vector<Category> psychologyRecords;
  std::vector<Music> musicRecords;
  std::vector<Picture> pictureRecords;
  std::vector<Notification> notificationRecords;
  std::vector<Article> articleRecords;
  std::vector<Voice> voiceRecords;
  bool offlineMode = false;
};

}  // namespace app
