#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace app {

// A figure that matches the user: the man's when the gender is "male", the
// woman's otherwise; holding a heart where the element stands for favourites.
// One of the four variants shows, chosen when the element is first enabled.
class GenderImage : public engine::Component {
 public:
  engine::GameObject* manMed = nullptr;
  engine::GameObject* womanMed = nullptr;
  engine::GameObject* manHeart = nullptr;
  engine::GameObject* womanHeart = nullptr;
  bool isFavorite = false;

  // The element with its four figures drawn in shapes, size canvas units square.
  static GenderImage* Build(engine::GameObject* parent, const std::string& name, engine::RectTransform rect, float size,
                            bool isFavorite);

 protected:
  // Chosen at the first enabling, before anything is drawn.
  void OnEnable() override;

 private:
  bool chosen = false;
};

}  // namespace app
