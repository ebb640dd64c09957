#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object_template.h"

namespace app {

// The main page's picture for the time of day: night until 07:00 and from
// 18:00, morning until 11:00, day until 18:00. Chosen once, when first enabled.
class MainImage : public engine::Component {
 public:
  enum class PictureSet { Night, Morning, Day };

  // The pictures, as drawings built under this object.
  std::vector<engine::ObjectTemplate> nightImages;
  std::vector<engine::ObjectTemplate> morningImages;
  std::vector<engine::ObjectTemplate> dayImages;

  // Every picture keeps its sun or moon, glow included, within this band at its right edge, so a
  // heading on the picture's left stays clear of it.
  static constexpr float BodyBand = 124;

  static PictureSet SetForHour(int hour);
  // The set and index drawn, none before the choice or when the set is empty.
  PictureSet ChosenSet() const { return chosenSet; }
  int ChosenIndex() const { return chosenIndex; }

  // An image with the three sets of drawn skies.
  static MainImage* Create(engine::GameObject* parent, engine::RectTransform rect);

 protected:
  void Start() override;

 private:
  const std::vector<engine::ObjectTemplate>& Pictures(PictureSet set) const;

  PictureSet chosenSet = PictureSet::Night;
  int chosenIndex = -1;
};

}  // namespace app
