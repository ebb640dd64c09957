#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/state/app_user_settings.h"
#include "engine/core/component.h"
#include "engine/core/geometry.h"

namespace app {

// The phrases the user excluded from listening, per category, kept in the
// user record. Also colours the listening path's points by that mark. One
// object of the main scene.
class BlackListManager : public engine::Component {
 public:
  static inline BlackListManager* Instance = nullptr;

  engine::Color BlackPointColor{0.42f, 0.38f, 0.52f, 0.6f};
  engine::Color BlackPointImpulseColor{0.42f, 0.38f, 0.52f, 0.3f};

  const engine::Color& PointColor() const { return pointColor; }
  const engine::Color& PointImpulseColor() const { return pointImpulseColor; }

  // The excluded phrases of the current user record; none while no record is loaded.
  BlackListContainer* container() const;

  // Creates an empty entry at the end for a category asked for the first time;
  // -1 while no record is loaded.
  int GetIndexOfCategory(const std::string& categoryId);
  // A negative (or stale) _indexOfCategory looks the entry up.
  bool IsPhraseInBlackList(const std::string& categoryId, int phraseIndex, int _indexOfCategory);
  // With a point, also drops the point's favourite. Writes the record.
  void Add(const std::string& categoryId, int phraseIndex, engine::GameObject* point);
  void Remove(const std::string& _categoryId, int _indexPhrase, engine::GameObject* point, bool isSave);
  void Toggle(const std::string& _categoryId, int _indexPhrase, engine::GameObject* point, bool forceToggle);
  void Save();

  // The category's live list; callers must not change it.
  const std::vector<std::int32_t>& GetPhrases(const std::string& categoryId);
  int GetPhrasesCount(const std::string& categoryId);

  void SetPointBlackActive(engine::GameObject* point, bool active) const;
  void SetDefaultPointColors(engine::Color color, engine::Color impulseColor);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  BlackListCategory* Entry(const std::string& categoryId);

  engine::Color pointColor{1, 1, 1, 1};
  engine::Color pointImpulseColor{1, 1, 1, 1};
};

}  // namespace app
