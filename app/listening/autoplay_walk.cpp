/*
 * Picks the index to play next: the current one until it has played playCount times, then the
 * nearest allowed one after it, going round to the start.
 */
#include "app/listening/autoplay_walk.h"

#include <algorithm>

namespace app {
namespace {

bool Contains(const std::vector<int>& sorted, int value) {
  return std::binary_search(sorted.begin(), sorted.end(), value);
}

}  // namespace

int AutoplayWalk::NextId(int currentId, int totalPointCount, int playCount, int& phrasePlayedTimes,
                         const std::vector<int>& favorites, const std::vector<int>& excluded, bool onlyFavorites) {
  if (phrasePlayedTimes < playCount) {
    ++phrasePlayedTimes;
    return currentId;
  }
  phrasePlayedTimes = 1;
  std::vector<int> f = favorites;
  std::vector<int> e = excluded;
  std::sort(f.begin(), f.end());
  std::sort(e.begin(), e.end());
  // With favourites {2, 5} and 8 points, 5 finds nothing in 6 to 7 and wraps to 2. Exclusions are
  // not consulted here; if no other favourite is in range, the walk below decides.
  if (!f.empty() && onlyFavorites) {
    if (favorites.size() == 1) return favorites.front();
    for (int i = currentId + 1; i < totalPointCount; ++i) {
      if (Contains(f, i)) return i;
    }
    for (int i = 0; i < currentId; ++i) {
      if (Contains(f, i)) return i;
    }
  }
  for (int i = currentId + 1; i < totalPointCount; ++i) {
    if (!Contains(e, i)) return i;
  }
  for (int i = 0; i < currentId; ++i) {
    if (!Contains(e, i)) return i;
  }
  // Reached when each other index is excluded: the current phrase repeats, even if excluded
  // itself.
  return currentId;
}

}  // namespace app
