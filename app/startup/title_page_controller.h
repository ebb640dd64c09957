#pragma once

#include "app/startup/quote.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"

namespace app {

// The inspiring quote of the title page: a famous person's quote from the
// translations, replaced by one of our own motivating texts when the
// reminder texts are loaded. Chosen again after each translation pass.
class TitlePageController : public engine::Component {
 public:
  static constexpr const char* OwnAuthor = "Orvessa";

  Quote* QuoteElement = nullptr;

  void SetFallback();
  void SetQuote();

  // A title card: the quote over its author, filling its parent.
  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;
  void Start() override;

 private:
  void Refresh();
};

}  // namespace app
