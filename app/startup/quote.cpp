/*
 * Puts a quote and its author into two text components, skipping one that is not set.
 */
#include "app/startup/quote.h"

namespace app {

void Quote::SetParams(const std::string& quote, const std::string& author) {
  if (TextPart) TextPart->text = quote;
  if (AuthorPart) AuthorPart->text = author;
}

}  // namespace app
