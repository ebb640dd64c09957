#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "api_area.h"
#include "api_context.h"
#include "phrase_archive.h"
#include "phrase_voicer.h"

namespace server {

// Voicing of the user's own phrases: POST /api/voices/generateUserPhrases/ speaks the phrases of a
// form in an application voice and answers the path of a zip of "<text MD5>.mp3" files, which a
// GET of that path then serves (without the token, as voice packs are fetched). Recordings are
// kept by voice and text hash. Loopback-only GET /__voicing counts what was synthesised.
class UserPhrasesApi : public ApiArea {
 public:
  static constexpr std::size_t MaxPhrases = 200;
  static constexpr std::size_t MaxPhraseCharacters = 500;
  // Requests voiced or waiting at once; more are told to come back, so they never pile up on
  // connection workers.
  static constexpr int MaxRequestsAtOnce = 8;

  // An empty `folder` is a temporary one, removed with the server.
  UserPhrasesApi(const ApiContext& context, const std::filesystem::path& folder);
  ~UserPhrasesApi() override;

  void Register(Listener& app) override;
  void Stop() override { voicer.Stop(); }

  // A name the server may give a folder: letters, digits, '-', '_' and '.', not leading.
  static bool IsSafeName(const std::string& name);
  // The number of characters of UTF-8 text; none when it is not well-formed UTF-8.
  static std::optional<std::size_t> CountCharacters(const std::string& text);

 private:
  void Generate(const httplib::Request& request, const std::string& body, httplib::Response& response);
  void ServeArchive(const httplib::Request& request, httplib::Response& response) const;
  // Writes the archive of `entries` at `path`, or links one written before with the same entries.
  void PlaceArchive(const std::string& voiceId, const std::vector<PhraseArchive::Entry>& entries,
                    const std::filesystem::path& path);

  const ApiContext& context;
  bool ownsFolder = false;
  std::filesystem::path folder;
  PhraseVoicer voicer;
  std::atomic<int> requestsAtOnce = 0;
  // The last archive written for each voice and list of entries. Archives never change once in
  // place, so one file can stand under several requests' paths.
  std::mutex archivesMutex;
  std::map<std::string, std::filesystem::path> archivesByEntries;
};

}  // namespace server
