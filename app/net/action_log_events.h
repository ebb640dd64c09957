#pragma once

#include <string>

#include "app/net/requester.h"
#include "engine/core/component.h"

namespace app {

// Kinds of reported actions, sent as their numbers.
enum class ActionType {
  None = 0,
  Application_start = 1,
  Start_category_listening = 7,
  Add_own_phrase = 8,
  Start_own_phrases_listening = 9,
  Start_favorites_listening = 10,
  Start_mental_listening = 11,
  Start_music_listening = 12,
  Operation_failed = 13,
  Select_voice = 14,
  Open_article = 17,
  Send_request_to_AI_assistant = 18,
  Change_bg_image = 19,
  Change_bg_music = 20,
  Remind_phrase = 21,
  Set_timer = 22,
  Add_own_phrases_category = 23,
  Open_phrases_manager = 24,
  Open_main_settings = 25,
  Start_polling = 26,
  Finish_polling = 27,
  Login = 28,
};

// Reports what the user does to the application server, one request per
// action, fire-and-forget: nothing waits for a report and a failure is only
// logged. One long-lived object, created in the start scene.
class ActionLogEvents : public engine::Component {
 public:
  static inline ActionLogEvents* instance = nullptr;
  static std::string requestUrl();

  std::string runSessionId;
  std::string advertisingId;

  void SendAction(ActionType type, const std::string& param = "", const std::string& param1 = "",
                  const std::string& param2 = "");
  engine::Routine RequestData(ActionType type, std::string param, std::string param1, std::string param2);
  FormData GetPhrasesRequestPostData(ActionType type, const std::string& param, const std::string& param1,
                                     const std::string& param2) const;
  static std::string GetPlatform();
  static std::string GetSex();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  bool sessionStarted = false;
};

}  // namespace app
