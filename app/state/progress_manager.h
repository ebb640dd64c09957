#pragma once

#include <string>
#include <utility>
#include <vector>

namespace app {

// The categories' play counts and progress, as the sounds controller and the
// path follower report to them. The progress work supplies the stored
// implementation through SetInstance; until it does, the default only keeps
// what it was told, so nothing heard in the background is lost silently.
class ProgressManager {
 public:
  virtual ~ProgressManager() = default;

  // One phrase of the category was heard now.
  virtual void UpdateProgress(const std::string& categoryId, int phraseId) {
    updates.emplace_back(categoryId, phraseId);
  }
  virtual void Save() { ++saves; }

  static ProgressManager& Instance() { return current ? *current : Default(); }
  // The implementation to report to from now on; none goes back to the default.
  static void SetInstance(ProgressManager* manager) { current = manager; }
  static ProgressManager& Default() {
    static ProgressManager manager;
    return manager;
  }

  std::vector<std::pair<std::string, int>> updates;
  int saves = 0;

 private:
  static inline ProgressManager* current = nullptr;
};

}  // namespace app
