/*
 * Translates the common background player calls into the forms the Android and iOS hosts take,
 * mainly by converting ids to text and times to other units. NativeBackgroundPlayer picks the
 * adapter for the current platform.
 */
#include "platform/phone_background_players.h"

#include <cmath>

namespace platform {
namespace {

// Keeps order and duplicates; {3, 12} becomes {"3", "12"}.
std::vector<std::string> DecimalTexts(const std::vector<int>& values) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (int value : values) texts.push_back(std::to_string(value));
  return texts;
}

}  // namespace

void AndroidBackgroundPlayer::SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                                          const std::vector<int>& blackIds, const std::vector<int>& favoriteIds) {
  host_.SetCategory(paths, categoryName, DecimalTexts(blackIds), DecimalTexts(favoriteIds));
}

void AndroidBackgroundPlayer::PlayPhrase(const std::string& path, std::function<void(float seconds)> onLength) {
  const float milliseconds = host_.PlayPhrase(path);
  // The host answers in milliseconds, so 2500 is passed on as 2.5. The callback runs before this
  // method returns, and it is tested first because calling an empty std::function throws.
  if (onLength) onLength(milliseconds / 1000);
}

void AndroidBackgroundPlayer::SetPhrasesDistance(double seconds) {
  // Rounds to the nearest millisecond where a bare cast would cut off: 1.0006 seconds gives 1001,
  // not 1000.
  host_.SetPhrasesDistance(static_cast<int>(std::lround(seconds * 1000)));
}

void AndroidBackgroundPlayer::SetBackgroundMusicCurrentTime(float seconds) {
  // Rounds up to a whole second: 12.1 becomes 13, while 12 stays 12.
  host_.SetBackgroundMusicCurrentTime(static_cast<int>(std::ceil(seconds)));
}

void IosBackgroundPlayer::SetCategory(const std::vector<std::string>& paths, const std::string& categoryName,
                                      const std::vector<int>& blackIds, const std::vector<int>& favoriteIds) {
  host_.SetCategory(paths, categoryName, DecimalTexts(blackIds), DecimalTexts(favoriteIds));
}

void IosBackgroundPlayer::PlayPhrase(const std::string& path, std::function<void(float seconds)> onLength) {
  const float seconds = host_.PlayPhrase(path);
  if (onLength) onLength(seconds);
}

void IosBackgroundPlayer::SetPhrasesDistance(double seconds) {
  host_.SetPhrasesDistance(static_cast<float>(std::lround(seconds * 1000)));
}

// The adapter is built on the first call and owned by this function, so callers must not delete
// it. On other platforms the result is null.
BackgroundPlayer* NativeBackgroundPlayer() {
  switch (CurrentPlatform()) {
    case RuntimePlatform::Android: {
      static AndroidBackgroundPlayer android(Android());
      // Reaching the host's player each time keeps it in the frame loop, as a direct call does.
      Android();
      return &android;
    }
    case RuntimePlatform::IPhonePlayer: {
      static IosBackgroundPlayer ios(Ios());
      Ios();
      return &ios;
    }
    case RuntimePlatform::Other: break;
  }
  return nullptr;
}

}  // namespace platform
