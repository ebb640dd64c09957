/*
 * Keeps the user record in memory, on the device and on the server. Creation reads the stored
 * text, condenses the progress and moves in data left under older keys and files. After that,
 * changes to data reach storage through SaveUserData, which writes to the device first and then,
 * for a signed-in user, queues a copy that a single coroutine sends. Sign-in sets the local record
 * aside and takes the server's; sign-out brings it back. Both announce the change once the new
 * record is in place.
 */
#include "app/state/app_user_settings_manager.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "app/content/base_urls.h"
#include "app/prefs/prefs_service.h"
#include "app/state/profile_server.h"
#include "app/state/receiver_events.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/util/json_record.h"

namespace app {
namespace {

std::string ContentFolder() { return engine::JoinPath(engine::PersistentDataPath(), BaseUrls::appDataPath); }

// Parses a legacy text into target; a text that does not parse is logged and
// its key left in place, so it is not lost.
template <class T>
bool ParseLegacy(const std::string& text, T& target, const std::string& what) {
  try {
    // A failed parse throws before the assignment, so target stays as it was.
    target = engine::FromJsonText<T>(text);
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error("Cannot read " + what + " of an earlier version: " + e.what());
    return false;
  }
}

engine::Task<> PutProfile(AppUserSettingsManager::ServerCopy copy) {
  auto* server = ProfileServer::Instance;
  // SendServerCopies catches and logs this; the copy is then dropped.
  if (!server) throw engine::Error("No ID token for the profile request to " + copy.url);
  const std::string answer = co_await server->Put(std::move(copy.url), std::move(copy.json));
  AppUserSettingsManager::OnServerCopyAnswered.Invoke(answer);
}

// The queue is held by value as a shared_ptr, so it outlives the manager if that is destroyed
// while a copy is being sent.
engine::Task<> SendServerCopies(std::shared_ptr<AppUserSettingsManager::ServerCopyQueue> queue) {
  while (queue->waiting) {
    auto copy = std::move(*queue->waiting);
    // Emptied before the wait, so a save made during it can put in a newer copy, which the loop
    // then sends. With A under way, saves B and C leave only C waiting.
    queue->waiting.reset();
    std::string failure;
    try {
      co_await PutProfile(std::move(copy));
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!failure.empty()) engine::Log::Error("<color=red>" + failure + "</color>");
  }
  // No wait lies between the last check of waiting and this line, so a save finds either a running
  // sender or a cleared flag.
  queue->inFlight = false;
}

}  // namespace

void AppUserSettingsManager::Awake() {
  // Loaded before the instance is claimed, so users of Instance find the record filled.
  Initiate();
  ClaimInstance(true);
}

AppUserSettings AppUserSettingsManager::ReadRecord(const std::string& text, const std::string& whose, bool& defaulted) {
  defaulted = false;
  return engine::FromJsonTextLenient<AppUserSettings>(text, [&](const std::string& field, const std::string& reason) {
    defaulted = true;
    engine::Log::Error(whose + " field " + field + " cannot be read, its default is used: " + reason);
  });
}

AppUserSettings AppUserSettingsManager::ParseOrBackup(const std::string& text) {
  AppUserSettings record;
  bool defaulted = false;
  std::string failure;
  try {
    record = ReadRecord(text, "The stored user settings", defaulted);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // A readable text with defaulted fields is kept aside too, since the next save overwrites the
  // values those fields had.
  if (!failure.empty() || defaulted) {
    // A failed backup must not stop the load, hence its own try.
    try {
      PrefsService::AppUserSettingsBackup.Set(text);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("The stored user settings cannot be kept aside: ") + e.what());
    }
  }
  if (failure.empty()) return record;
  engine::Log::Error("The stored user settings cannot be read; kept aside, a new record is used: " + failure);
  return AppUserSettings{};
}

void AppUserSettingsManager::Initiate() {
  auto stored = PrefsService::AppUserSettings.Get();
  data = stored ? ParseOrBackup(*stored) : AppUserSettings{};
  data.progress.ConvertCountsToTotal();
  std::vector<std::function<void()>> removals = Migrate();
  if (removals.empty()) return;
  // The old copies go only once the merged record is stored: a run killed in
  // between finds them again and moves them in again, which changes nothing.
  if (!SaveUserData(false)) return;
  try {
    for (const auto& remove : removals) remove();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Data of an earlier version stays in place after its move: ") + e.what());
  }
}

// A removal is queued only for a source that was read, so one that fails to parse is tried again
// at the next start.
std::vector<std::function<void()>> AppUserSettingsManager::Migrate() {
  std::vector<std::function<void()>> removals;
  if (auto text = PrefsService::GetSettings(); text && ParseLegacy(*text, data.settings, "the settings")) {
    removals.emplace_back([] { PrefsService::EraseSettings(); });
  }
  if (auto url = PrefsService::SelectedPictureUrl.Get()) {
    data.settings.selectedPictureUrl = *url;
    removals.emplace_back([] { PrefsService::SelectedPictureUrl.Erase(); });
  }
  const std::string favoritesPath = engine::JoinPath(ContentFolder(), "favorites.json");
  if (auto text = engine::TryReadFile(favoritesPath); text && ParseLegacy(*text, data.favorites, "the favourites")) {
    // The path is captured by value because the removal runs after Migrate has returned.
    removals.emplace_back([favoritesPath] { engine::RemoveFile(favoritesPath); });
  }
  if (auto text = PrefsService::GetProgress(); text && ParseLegacy(*text, data.progress, "the progress")) {
    removals.emplace_back([] { PrefsService::EraseProgress(); });
  }
  if (auto text = PrefsService::GetBlackList(); text && ParseLegacy(*text, data.black_list, "the excluded phrases")) {
    removals.emplace_back([] { PrefsService::EraseBlackList(); });
  }
  // Only the file of the stored language is moved; another language's file waits for a start with
  // that language.
  if (const auto language = PrefsService::GetLanguage()) {
    const std::string phrasesPath = engine::JoinPath(ContentFolder(), "my_own_phrases_" + *language + ".json");
    if (auto text = engine::TryReadFile(phrasesPath)) {
      MyPhrasesContainer container;
      if (ParseLegacy(*text, container, "the own phrases")) {
        // A container already in the record wins over the file, so a repeated move cannot add a
        // second one or undo later edits.
        const bool present = std::any_of(data.user_phrases.begin(), data.user_phrases.end(),
                                         [&](const MyPhrasesContainer& c) { return c.language == *language; });
        if (!present) {
          container.language = *language;
          data.user_phrases.push_back(std::move(container));
        }
        removals.emplace_back([phrasesPath] { engine::RemoveFile(phrasesPath); });
      }
    }
  }
  return removals;
}

void AppUserSettingsManager::SaveOnce(const std::function<void()>& changes) {
  ++heldSaves;
  const auto release = [this] {
    // Only the outermost call saves. The count is 0 by then, so SaveUserData really writes, and
    // both flags are cleared first for the next round.
    if (--heldSaves == 0 && std::exchange(saveHeld, false)) SaveUserData(std::exchange(serverCopyHeld, false));
  };
  try {
    changes();
  } catch (...) {
    // What did change is still written.
    release();
    throw;
  }
  release();
}

bool AppUserSettingsManager::SaveUserData(bool saveToServer) {
  if (heldSaves > 0) {
    // The true returned here means noted, not written. One request for a server copy is enough to
    // have the joint save make one.
    saveHeld = true;
    serverCopyHeld = serverCopyHeld || saveToServer;
    return true;
  }
  // A large record is stored in pieces (each category's progress, the favourites and what follows
  // them), so a change rewrites the pieces it touched, not the whole record; below a megabyte one
  // put of the whole text costs less than hashing the pieces. The server copy is the whole text.
  engine::JsonPieces pieces = engine::ToJsonPieces(data);
  constexpr std::size_t WholeBelowBytes = 1 << 20;
  bool stored = true;
  try {
    if (pieces.text.size() < WholeBelowBytes) {
      PrefsService::AppUserSettings.Set(pieces.text);
    } else {
      PrefsService::AppUserSettings.SetInPieces(pieces.Views());
    }
  } catch (const std::exception& e) {
    // Every save writes the whole record, so the next one that succeeds makes up for this one.
    engine::Log::Error(std::string("The user settings cannot be saved on the device: ") + e.what());
    stored = false;
  }
  // An empty id means signed out. The result speaks of the device write alone; trouble with the
  // server copy does not change it.
  if (!saveToServer || data.id.empty()) return stored;
  std::string json = std::move(pieces.text);
  const auto* server = ProfileServer::Instance;
  if (!server || !server->HasToken()) {
    engine::Log::Warning("No ID token is held: the user settings are not copied to the server");
    return stored;
  }
  serverCopyQueue->waiting = ServerCopy{server->ProfileUrl(profilesBaseUrl, data.inner_user_id), std::move(json)};
  if (!serverCopyQueue->inFlight) {
    // Set before the sender starts: one that ends without waiting clears the flag itself, and
    // setting it afterwards would block later copies.
    serverCopyQueue->inFlight = true;
    serverCopyQueue->sender = SendServerCopies(serverCopyQueue);
  }
  return stored;
}

engine::Task<> AppUserSettingsManager::ServerCopiesSent() {
  // A copy of the pointer keeps the queue alive through the waits, even if the manager goes.
  auto queue = serverCopyQueue;
  while (queue->inFlight) co_await queue->sender;
}

bool AppUserSettingsManager::Login(const std::string& userSettingsFromServer) {
  AppUserSettings fromServer;
  try {
    bool defaulted = false;
    fromServer = ReadRecord(userSettingsFromServer, "The server's user settings", defaulted);
  } catch (const std::exception& e) {
    // The signed-out record stays current rather than being replaced by nothing.
    engine::Log::Error(std::string("The server's user settings cannot be read: ") + e.what());
    return false;
  }
  // Must come before data is replaced: this copy is what Logout reads back.
  PrefsService::AppDefaultUserSettings.Set(engine::ToJsonText(data));
  data = std::move(fromServer);
  data.progress.ConvertCountsToTotal();
  // No copy goes back, as the record has just come from the server.
  SaveUserData(false);
  OnUserAuthStatusChanged.Invoke(true);
  ReceiverEvents::OnMainPageProgressNeedToUpdate.Invoke();
  return true;
}

void AppUserSettingsManager::Logout() {
  auto stored = PrefsService::AppDefaultUserSettings.Get();
  // Nothing stored, or an empty text, starts a new record.
  data = stored && !stored->empty() ? ParseOrBackup(*stored) : AppUserSettings{};
  data.progress.ConvertCountsToTotal();
  SaveUserData(false);
  OnUserAuthStatusChanged.Invoke(false);
}

std::optional<std::string> AppUserSettingsManager::GetGenderFromPolling() const {
  if (data.polling_result.empty()) return std::nullopt;
  const std::string& value = data.polling_result.front().value;
  if (value == "answer_gender_male") return "male";
  if (value == "answer_gender_female") return "female";
  if (value == "answer_gender_other") return "neutral";
  // Another answer gives nothing, and GetGender then falls back to the settings.
  return std::nullopt;
}

std::optional<std::string> AppUserSettingsManager::GetGender() {
  if (!Instance) return std::nullopt;
  if (auto polled = Instance->GetGenderFromPolling(); polled && !polled->empty()) return polled;
  if (!Instance->data.settings.gender.empty()) return Instance->data.settings.gender;
  return std::nullopt;
}

void AppUserSettingsManager::CheckGender() {
  if (!GetGender()) OnGenderPanelRequest.Invoke();
}

}  // namespace app
