/*
 * Maps translation keys to texts by position: Keys() fixes the order of the names, and the text
 * for the name at position i sits at values_[i]. Lookups by name first turn the name into that
 * position, then read or write the slot. The JSON functions walk the same table in both
 * directions, so adding a name to it is enough to have it loaded, saved and found. GetFieldValue
 * reads through the DataService registry, while the other functions work on the object they are
 * given or on the table alone.
 */
#include "app/content/translations.h"

#include <algorithm>

#include "app/content/data_service.h"
#include "engine/util/json_record.h"

namespace app {

// Position is meaning here: a Translations object stores no names, only texts in this order, so
// inserting a key in the middle changes the index of each one after it. KeyCount in the header has
// to change with the list: one name too many does not compile, but one too few leaves an empty
// name at the end.
const std::array<std::string_view, Translations::KeyCount>& Translations::Keys() {
  // One key a line, in the content's order.
  // clang-format off
  static constexpr std::array<std::string_view, KeyCount> keys = {
    "affirmations",
    "the_path_of_the_universe",
    "settings",
    "phrases",
    "choose_voice",
    "today",
    "total",
    "all",
    "of",
    "more",
    "rate_us",
    "close",
    "terms_of_service",
    "and",
    "privacy_policy",
    "quit_app",
    "about_app",
    "about_app_text",
    "search",
    "name_of_category",
    "favorites",
    "favorites_page_empty_text",
    "clear_all",
    "change_melody",
    "change_background",
    "background_volume",
    "voice_volume",
    "delay_between_phrases",
    "repeat_each_phrase",
    "change_language",
    "graphics_settings",
    "to_improve_graphics_text",
    "energy_tunnel",
    "switch_off_all_effects",
    "threshold",
    "intensity",
    "size",
    "blur_iterations",
    "loading_audio",
    "timer",
    "play",
    "stop",
    "exclude",
    "to_favorite",
    "start_timer",
    "minutes",
    "stop_category_playing",
    "stop_timer",
    "next",
    "skip_tutorial",
    "tutorial_text_p1",
    "tutorial_text_p2",
    "tutorial_text_p3",
    "tutorial_text_p4",
    "tutorial_text_p5",
    "tutorial_text_p6",
    "close_tutorial",
    "or",
    "proceed",
    "my_own_phrases",
    "my_own_phrases_placeholder",
    "my_own_phrases_description",
    "remove",
    "edit",
    "add_phrase",
    "save",
    "back",
    "phrase_creation_notes",
    "share_app",
    "send_an_email",
    "rate_positive",
    "rate_negative",
    "rate_negative_anyway",
    "rate_negative_message",
    "favorite_only",
    "all_phrases",
    "generate_my_phrases",
    "my_phrases_tutorial_0",
    "my_phrases_tutorial_1",
    "my_phrases_tutorial_2",
    "my_phrases_tutorial_2_2",
    "my_phrases_tutorial_3",
    "find_out_more",
    "how_to_use",
    "please_wait",
    "ios_muted_text",
    "offline_mode_message",
    "categories",
    "start_listening",
    "add_my_phrases_placeholder",
    "current_progress",
    "phrases_count",
    "black_list",
    "phrases_manager",
    "phrases_manager_description",
    "favorites_description",
    "hello",
    "famous_person_quote",
    "famous_person_name",
    "music_in_category_only",
    "good_morning",
    "good_evening",
    "good_night",
    "share_phrase",
    "remind_phrase",
    "remind_in",
    "hours",
    "my_phrases_description",
    "do_not_show_anymore",
    "attention",
    "cancel",
    "record",
    "listen",
    "record_your_own",
    "my_own_voice",
    "no_own_voices_message",
    "rate_is_done",
    "rate_panel_message",
    "later",
    "articles",
    "articles_description",
    "new_articles",
    "read_all",
    "what_affirmations_is",
    "you_recently_listened_to",
    "lets_start",
    "continue_string",
    "category_progress",
    "people",
    "listening_with_you",
    "what_affirmations_is_text",
    "all_categories",
    "mike_permission_message",
    "request_permission",
    "no_edit_phrase",
    "psychologist",
    "psychologist_title",
    "psychologist_description",
    "psychology_empty",
    "online_therapy",
    "online_therapy_text",
    "online_therapy_open",
    "online_therapy_group",
    "online_therapy_group_text",
    "coming_soon",
    "ask_me",
    "ai_title",
    "ai_description",
    "ai_question_placeholder",
    "ai_add_into_my_phrases",
    "precise_gender",
    "ai_ask_another",
    "ai_please_wait",
    "ai_something_went_wrong",
    "ai_added_into_my_phrases",
    "set_gender",
    "mentor",
    "mentor_tooltip",
    "music",
    "music_title",
    "music_description",
    "common",
    "meditation",
    "soothing",
    "sleep",
    "relaxing",
    "healing",
    "harmony",
    "calming",
    "all_music",
    "music_as_default",
    "update",
    "update_info",
    "how_to_write_affirmations_header",
    "how_to_write_affirmations_text",
    "add",
    "add_category",
    "category_name",
    "pause_during_call",
    "go_to_my_phrases",
    "go_to_settings",
    "skip",
    "notification_morning_title",
    "notification_evening_title",
    "notification_panel_settings_title",
    "notification_panel_settings_subtitle",
    "notification_daily_sessions",
    "notification_session_reminder_time",
    "notification_time",
    "question_gender",
    "common_question_subtitle",
    "question_age",
    "question_improvement",
    "question_improvement_subtitles",
    "question_goals",
    "question_goals_subtitles",
    "question_obstacles",
    "question_obstacles_subtitles",
    "question_development",
    "question_development_subtitles",
    "answer_gender_male",
    "answer_gender_female",
    "answer_gender_other",
    "answer_up_to_21",
    "answer_21_30",
    "answer_31_40",
    "answer_41_60",
    "answer_more_60",
    "answer_improvement_selfconfident",
    "answer_improvement_finance",
    "answer_improvement_growth",
    "answer_improvement_love",
    "answer_improvement_health",
    "answer_goals_success",
    "answer_goals_finance",
    "answer_goals_career",
    "answer_goals_relationship",
    "answer_goals_health",
    "answer_obstacles_stress",
    "answer_obstacles_lowself",
    "answer_obstacles_finance",
    "answer_obstacles_relationship",
    "answer_obstacles_timemanagement",
    "answer_development_selfconfident",
    "answer_development_timemanagement",
    "answer_development_communications",
    "answer_development_finance",
    "answer_development_creative",
    "welcome_to",
    "welcome_to_subtitle",
    "lets_begin",
    "welcome_own_program_title",
    "welcome_own_program_subtitle",
    "welcome_polling_analysis_of_answers",
    "welcome_polling_selection_affirmations",
    "welcome_polling_creation_of_program",
    "welcome_polling_conclusion_title",
    "welcome_polling_conclusion_subtitle",
    "sing_in_with_apple",
    "sing_in_with_google",
    "sing_in_title",
    "sing_in_description",
    "sign_in",
    "have_an_account",
    "terms_reg_text",
    "profile",
    "profile_description",
    "create_account_or_sign_in",
    "logout_form_account",
    "telegram_support",
    "email_support",
    "logout",
    "for_you",
    "mentor_page",
    "go_to",
    "main_page_title_affirmations",
    "stop_listening_toggler",
    "switch_on_notifications_title",
    "switch_on_notifications_subtitle",
    "pin_category",
    // Keys of our own follow the common ones, which keep their positions.
    "nothing_found",
    "nothing_heard",
    "allow_microphone"
  };
  // clang-format on
  return keys;
}

// Takes a key name, not a phrase, and compares it exactly, case included. "affirmations" gives 0
// and "phrases" gives 3; a name not in the table gives -1, which callers must test before using it
// as an index. The search is linear, so a loop over the keys should use positions instead.
int Translations::GetKeyIndexByPhrase(std::string_view fieldName) {
  const auto& keys = Keys();
  auto it = std::find(keys.begin(), keys.end(), fieldName);
  return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
}

// Returns the key names, not their texts, copied into strings. A name's place in the result is the
// index GetKeyIndexByPhrase gives for it.
std::vector<std::string> Translations::TranscriptionsList() { return {Keys().begin(), Keys().end()}; }

// Gives none both for an unknown key and for a known one without a text; a caller who must tell
// them apart can ask GetKeyIndexByPhrase. The result is a copy, so a later SetValue does not alter
// it.
std::optional<std::string> Translations::Value(std::string_view key) const {
  int index = GetKeyIndexByPhrase(key);
  // Tested before the cast: -1 turned into size_t would be a huge index far outside the array.
  if (index < 0) return std::nullopt;
  return values_[static_cast<std::size_t>(index)];
}

// An unknown key is ignored without a sign to the caller, since there is no slot to hold its text.
// An empty text is stored as present, not as absent.
void Translations::SetValue(std::string_view key, std::string text) {
  int index = GetKeyIndexByPhrase(key);
  if (index >= 0) values_[static_cast<std::size_t>(index)] = std::move(text);
}

std::optional<std::string> Translations::GetFieldValue(std::string_view fieldName, std::string_view fallback) {
  // An empty fallback counts as no fallback, so the caller gets none rather than an empty string.
  auto orFallback = [&]() -> std::optional<std::string> {
    if (fallback.empty()) return std::nullopt;
    return std::string(fallback);
  };
  const DataService* registry = DataService::Instance;
  // Both can be missing, the registry itself or its translations, so texts can be asked for before
  // either is there. The order matters: the second test reads through the pointer.
  if (!registry || !registry->translations) return orFallback();
  auto value = registry->translations->Value(fieldName);
  // Tests presence, not content: a stored "" is returned as it is, and the fallback serves just an
  // unknown key or an absent text.
  return value ? value : orFallback();
}

// Writes each key, with "" for an absent text. Absence does not survive a round trip: read back,
// that key holds a present empty text, for which GetFieldValue no longer gives the fallback.
void to_json(engine::Json& j, const Translations& t) {
  j = engine::Json::object();
  const auto& keys = Translations::Keys();
  for (std::size_t i = 0; i < keys.size(); ++i) j[std::string(keys[i])] = t.values_[i].value_or("");
}

// Fills t in place. Keys of the document that the table lacks are ignored, and slots the document
// says nothing about keep what they held, so a full replacement needs a fresh object.
void from_json(const engine::Json& j, Translations& t) {
  // Without this test an array or a number would pass for a document with no keys, because find()
  // on a non-object just returns end(). The error is the library's own type error, so callers
  // catch it like any other wrong type.
  if (!j.is_object()) {
    throw nlohmann::detail::type_error::create(302, std::string("type must be object, but is ") + j.type_name(), &j);
  }
  const auto& keys = Translations::Keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto it = j.find(std::string(keys[i]));
    // A null is treated like a missing key. Any other value that is not a string makes get throw,
    // and the slots filled before it stay filled in t.
    if (it != j.end() && !it->is_null()) t.values_[i] = it->template get<std::string>();
  }
}

}  // namespace app
