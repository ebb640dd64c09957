#pragma once

#include <vector>

namespace app {

// Autoplay's walk through the points, on plain lists and with no scene: the
// repeats of a phrase, then the next favourite (when only favourites play) or
// the next phrase that is not excluded, wrapping around.
class AutoplayWalk {
 public:
  // The index after currentId; phrasePlayedTimes counts the current phrase's plays.
  static int NextId(int currentId, int totalPointCount, int playCount, int& phrasePlayedTimes,
                    const std::vector<int>& favorites, const std::vector<int>& excluded, bool onlyFavorites);
};

}  // namespace app
