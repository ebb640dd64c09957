#pragma once

#include <string>
#include <vector>

#include "app/content/content_records.h"

namespace app {

// What one listening plays, as the listening setup hands it to the path
// follower: the category as set up (own phrases and favourites included), its
// play list (phrase texts, recording paths and point codes, of equal length)
// and the phrase it starts on.
struct ListeningPlan {
  Category category;
  std::vector<std::string> phrases;
  std::vector<std::string> paths;
  std::vector<std::string> names;
  int startIndex = 0;
};

}  // namespace app
