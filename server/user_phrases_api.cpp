/*
 * Takes a form of phrases to a zip on disk and serves that zip later. Generate checks the request,
 * claims one of a limited number of places, drops repeated texts, has the voicer record the rest
 * and hands the recordings to PlaceArchive, which links or writes the file whose path goes back as
 * the answer. ServeArchive later maps that path to the same file. Requests may run side by side:
 * the places are an atomic count and the remembered archives are guarded by a mutex.
 */
#include "user_phrases_api.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "listener.h"
#include "phrase_archive.h"
#include "url_form.h"

namespace server {

namespace {

constexpr const char* ArchivePrefix = "/api/voices/userPhrases/";
constexpr std::size_t MaxNameLength = 128;
// Past this many remembered archives the memory starts afresh.
constexpr std::size_t MaxRememberedArchives = 1024;
// A few phrases at a time: enough to keep a request moving, few enough to leave the other routes their cores.
constexpr std::size_t VoicingThreads = 3;

// A character takes up to 4 bytes, each sent as 3, hence the 12; "&phrases%5B%5D=" takes 15 of the
// 16. This comes to 200 * 6016 + 1024 = 1204224 bytes.
static_assert(Listener::VoicingBodyLimit >=
                  UserPhrasesApi::MaxPhrases * (UserPhrasesApi::MaxPhraseCharacters * 12 + 16) + 1024,
              "the route's body limit must take the longest phrases, every byte written as %XX");

std::string Hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0xf];
  }
  return text;
}

std::string Md5(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 is not available");
  }
  return Hex(digest, size);
}

// Gives 32 lower-case hex digits, the form that the GET route's second group accepts.
std::string RandomId() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    throw std::runtime_error("no random bytes for an archive name");
  }
  return Hex(bytes, sizeof bytes);
}

std::filesystem::path MakeTemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp writes the folder's real name over the X's, so it needs this writable copy. An empty
  // TMPDIR counts as unset.
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orvessa-voices-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder for voiced phrases");
  }
  return pattern;
}

// A tmpName, format or list of phrases the form leaves out stays empty, which Refusal turns down.
struct VoicingForm {
  std::string voiceId;
  std::string tmpName;
  std::string format;
  std::vector<std::string> phrases;
};

// What is wrong with the form, or nothing.
std::optional<std::string> Refusal(const VoicingForm& form) {
  // Generate looks the id up again and dereferences the result, which relies on this check.
  if (VoiceTable::Find(form.voiceId) == nullptr) {
    return "Unknown voice_id '" + form.voiceId + "'";
  }
  if (!UserPhrasesApi::IsSafeName(form.tmpName)) {
    return "tmp_name must be 1 to " + std::to_string(MaxNameLength) +
           " letters, digits, '-', '_' or '.', not starting with '.'";
  }
  if (form.format != ".mp3") {
    return "format must be \".mp3\"";
  }
  if (form.phrases.empty()) {
    return "No phrases[] to voice";
  }
  if (form.phrases.size() > UserPhrasesApi::MaxPhrases) {
    return "At most " + std::to_string(UserPhrasesApi::MaxPhrases) + " phrases[] in one request, not " +
           std::to_string(form.phrases.size());
  }
  for (std::size_t i = 0; i < form.phrases.size(); ++i) {
    const std::string which = "phrases[] " + std::to_string(i + 1);
    const auto characters = UserPhrasesApi::CountCharacters(form.phrases[i]);
    if (!characters) {
      return which + " is not UTF-8 text";
    }
    if (form.phrases[i].find_first_not_of(" \t\r\n") == std::string::npos) {
      return which + " is empty";
    }
    if (*characters > UserPhrasesApi::MaxPhraseCharacters) {
      return which + " has " + std::to_string(*characters) + " characters, over the " +
             std::to_string(UserPhrasesApi::MaxPhraseCharacters) + " a phrase may have";
    }
  }
  return std::nullopt;
}

// Holds one of the places for requests being voiced, while there is one.
class RequestSlot {
 public:
  // The new count includes this request: with a limit of 8 the ninth gets 9 and is not taken.
  RequestSlot(std::atomic<int>& count, int most) : count(count), taken(++count <= most) {}
  // Counts down for a refused request as well, since the constructor counted it up regardless.
  ~RequestSlot() { --count; }
  bool Taken() const { return taken; }

 private:
  std::atomic<int>& count;
  const bool taken;
};

}  // namespace

// Members are built in the order the header declares them, so `folder` is settled before `voicer`
// takes a path under it.
UserPhrasesApi::UserPhrasesApi(const ApiContext& context, const std::filesystem::path& given)
    : context(context),
      ownsFolder(given.empty()),
      folder(given.empty() ? MakeTemporaryFolder() : given),
      voicer(folder / "cache", VoicingThreads) {}

UserPhrasesApi::~UserPhrasesApi() {
  // The cache lies inside the folder, so the voicer stops before the folder is removed.
  voicer.Stop();
  if (ownsFolder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
}

// A name that passes is a single path component: '/' is not allowed, and the ban on a leading '.'
// rules out "." and "..".
bool UserPhrasesApi::IsSafeName(const std::string& name) {
  if (name.empty() || name.size() > MaxNameLength || name.front() == '.') {
    return false;
  }
  for (const char c : name) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!allowed) {
      return false;
    }
  }
  return true;
}

// Walks the text one sequence at a time, counting code points rather than bytes. "é" is C3 A9: the
// lead gives length 2 and value 3, the next byte makes it (3 << 6) | 0x29 = 0xE9, and the count
// rises by one.
std::optional<std::size_t> UserPhrasesApi::CountCharacters(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
      length = 1, value = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, value = lead & 0x07;
    } else {
      // Left over are continuation bytes 80 to BF, C0 and C1, which could start only overlong
      // forms, and F5 to FF, which lie past Unicode's end.
      return std::nullopt;
    }
    if (i + length > text.size()) {
      return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        return std::nullopt;
      }
      value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past Unicode's end are not text.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
      return std::nullopt;
    }
    i += length;
  }
  return count;
}

// The handlers hold `this`, so the object must live as long as `app` can call them.
void UserPhrasesApi::Register(Listener& app) {
  app.PostLargeForm("/api/voices/generateUserPhrases/", Listener::VoicingBodyLimit,
                    [this](const httplib::Request& request, const std::string& body, httplib::Response& response) {
                      Generate(request, body, response);
                    });
  app.Get(std::string(ArchivePrefix) + "([^/]+)/([0-9a-f]{32})\\.zip",
          [this](const httplib::Request& request, httplib::Response& response) { ServeArchive(request, response); });
  app.Get("/__voicing", [this](const httplib::Request& request, httplib::Response& response) {
    if (!ApiContext::RequireLoopback(request, response)) {
      return;
    }
    const auto totals = voicer.Totals();
    ApiContext::AnswerJson(response, {{"synthesised", totals.synthesised},
                                      {"fromCache", totals.fromCache},
                                      {"requestsAtOnce", requestsAtOnce.load()}});
  });
}

void UserPhrasesApi::Generate(const httplib::Request& request, const std::string& body, httplib::Response& response) {
  if (!context.RequireToken(request, response)) {
    return;
  }
  if (!request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
    Listener::AnswerText(response, 400, "Expected an application/x-www-form-urlencoded form");
    return;
  }
  VoicingForm form;
  try {
    for (auto& [name, value] : UrlForm::Decode(body)) {
      // Each phrases[] adds a phrase, while another field sent twice keeps its last value and
      // unknown names are ignored.
      if (name == "phrases[]") {
        form.phrases.push_back(std::move(value));
      } else if (name == "voice_id") {
        form.voiceId = std::move(value);
      } else if (name == "tmp_name") {
        form.tmpName = std::move(value);
      } else if (name == "format") {
        form.format = std::move(value);
      }
    }
  } catch (const std::invalid_argument& error) {
    Listener::AnswerText(response, 400, error.what());
    return;
  }
  if (const auto refusal = Refusal(form)) {
    Listener::AnswerText(response, 400, *refusal);
    return;
  }

  // Claimed after the form is accepted, so a refused form uses no place, and held until the method
  // returns, through voicing and writing.
  const RequestSlot slot(requestsAtOnce, MaxRequestsAtOnce);
  if (!slot.Taken()) {
    response.set_header("Retry-After", "5");
    Listener::AnswerText(response, 503, "Busy voicing other requests; try again shortly");
    return;
  }
  // One file per text, in the order the texts first come.
  std::vector<PhraseVoicer::Phrase> phrases;
  std::set<std::string> seen;
  for (auto& text : form.phrases) {
    auto hash = Md5(text);
    if (seen.insert(hash).second) {
      phrases.push_back({std::move(hash), std::move(text)});
    }
  }
  const SpeakingVoice& voice = *VoiceTable::Find(form.voiceId);
  const std::string id = RandomId();
  try {
    const auto recordings = voicer.Voice(voice, phrases);
    std::vector<PhraseArchive::Entry> entries;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
      entries.emplace_back(phrases[i].hash + ".mp3", recordings[i]);
    }
    PlaceArchive(voice.id, entries, folder / "archives" / form.tmpName / (id + ".zip"));
  } catch (const std::future_error&) {
    // std::future_error is a std::logic_error, so the std::runtime_error handler below would not
    // catch it.
    Listener::AnswerText(response, 503, "The server is stopping");
    return;
  } catch (const std::runtime_error& error) {
    std::cerr << "<color=red>Voicing in " + voice.id + " failed: " + error.what() + "</color>\n";
    Listener::AnswerText(response, 500, std::string("Voicing failed: ") + error.what());
    return;
  }
  Listener::AnswerText(response, 200, ArchivePrefix + form.tmpName + "/" + id + ".zip");
}

void UserPhrasesApi::PlaceArchive(const std::string& voiceId, const std::vector<PhraseArchive::Entry>& entries,
                                  const std::filesystem::path& path) {
  // The key is the voice and the text hashes in order, so equal keys stand for the same texts in
  // the same voice; the same phrases in another order make another key.
  std::string key = voiceId;
  for (const auto& entry : entries) {
    key += "/" + entry.first;
  }
  {
    std::lock_guard lock(archivesMutex);
    if (const auto known = archivesByEntries.find(key); known != archivesByEntries.end()) {
      std::error_code error;
      // A failure here goes unchecked because the link below then fails too and sets `error`
      // itself.
      std::filesystem::create_directories(path.parent_path(), error);
      // A link appears whole under its name, as a rename does.
      std::filesystem::create_hard_link(known->second, path, error);
      if (!error) {
        return;
      }
      // The remembered file cannot be linked, for instance because it is gone, so it is forgotten
      // and the archive written anew.
      archivesByEntries.erase(known);
    }
  }
  // Written without the lock, so a long write holds up no other request. Two requests with the
  // same key may both write, each at its own path, and the later one is remembered.
  PhraseArchive::Write(path, entries);
  std::lock_guard lock(archivesMutex);
  if (archivesByEntries.size() >= MaxRememberedArchives) {
    // Only the paths are forgotten; the files stay in place and can still be fetched.
    archivesByEntries.clear();
  }
  archivesByEntries[key] = path;
}

void UserPhrasesApi::ServeArchive(const httplib::Request& request, httplib::Response& response) const {
  const std::string tmpName = request.matches[1];
  // The route's first group would also match "..", so the name has to pass the same test as in
  // Generate.
  if (!IsSafeName(tmpName)) {
    Listener::AnswerText(response, 404, "Not found: " + request.path);
    return;
  }
  std::ifstream in(folder / "archives" / tmpName / (request.matches[2].str() + ".zip"), std::ios::binary);
  if (!in) {
    Listener::AnswerText(response, 404, "Not found: " + request.path);
    return;
  }
  std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  response.status = 200;
  response.set_content(std::move(body), "application/zip");
}

}  // namespace server
