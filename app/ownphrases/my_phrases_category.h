/*
 * Declares a list row that reports edit and on/off actions through static events, so one
 * subscription covers the rows of all categories and the item passed along tells which one was
 * used.
 */
#pragma once

#include "app/state/my_phrase_category_item.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace app {

// One own category on the own-phrases page: icon, name, on/off switch, edit and remove.
class MyPhrasesCategory : public engine::Component {
 public:
  static constexpr float Height = 64;
  static inline engine::Event<MyPhraseCategoryItem> OnEdit;
  static inline engine::Event<MyPhraseCategoryItem> OnActiveChange;

  engine::Toggle* ActiveSwitcher = nullptr;
  engine::GameObject* icon = nullptr;
  engine::Button* RemoveButton = nullptr;
  engine::Button* EditButton = nullptr;
  engine::Text* Name = nullptr;
  // A copy, not a link to the stored category; it follows later changes through OnCategoryChanged,
  // matched by id.
  MyPhraseCategoryItem currentItem;

  void SetCategory(const MyPhraseCategoryItem& item);

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;

 private:
  void Redraw();
};

}  // namespace app
