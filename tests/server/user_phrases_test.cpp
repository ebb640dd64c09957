/*
 * Each fixture test starts its own server process, posts a form of phrases to it and reads back
 * the path of a zip archive. The helpers then download that archive and unpack it in memory, so a
 * test can compare entry names, which are MD5 hashes of the phrase texts, and the recorded bytes.
 * The counters at /__voicing tell synthesised phrases from cached ones and also show when a long
 * voicing has begun. Two tests post from a second thread to watch the server while it is busy. The
 * last test needs no server and checks the voice table against the content sources.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "content_folder.h"
#include "support/server_process.h"
#include "voice_table.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ContentFolder;
using testsupport::ServerProcess;

const std::string Route = "/api/voices/generateUserPhrases/";
const std::string PhraseForm = "application/x-www-form-urlencoded";
// Only a sanity bound: no figure of speed is checked here.
constexpr auto PhraseSanity = 60s;

// Writes two lower-case digits for each byte, high half first: 0x3A gives "3" and then "a". An MD5
// digest has 16 bytes, so the name always has 32 characters.
std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += "0123456789abcdef"[digest[i] >> 4];
    hex += "0123456789abcdef"[digest[i] & 0xf];
  }
  return hex;
}

// Binary mode keeps zip and audio bytes unchanged. A file that cannot be opened gives an empty
// string, not an error, so callers notice it only through what they do with the content.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The entries of a zip held in memory, by name.
std::map<std::string, std::string> Unzip(const std::string& bytes) {
  std::map<std::string, std::string> entries;
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads straight from `bytes`, which must stay
  // alive until the archive is closed.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (archive == nullptr) {
    ADD_FAILURE() << "not a zip archive: " << zip_error_strerror(&error);
    // A failed open leaves the source with the caller, so it is freed here. After a successful
    // open the archive owns it and zip_close releases it.
    zip_source_free(source);
    zip_error_fini(&error);
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    // stat.size is the uncompressed size, so the buffer has room for the whole entry.
    std::string data(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    // A later entry of the same name replaces the earlier one, so the size of the map counts
    // distinct names.
    entries[stat.name] = std::move(data);
  }
  zip_close(archive);
  zip_error_fini(&error);
  return entries;
}

std::map<std::string, std::string> UnzipFile(const std::filesystem::path& path) { return Unzip(ReadFile(path)); }

// An MPEG audio frame header of Layer III at the start, with a usable bit rate and sample rate.
bool StartsWithMp3Frame(const std::string& data) {
  if (data.size() < 4) {
    return false;
  }
  // Plain char may be signed; without the cast a 0xFF byte would read as -1 and never equal 0xFF.
  const auto byte = [&](int i) { return static_cast<unsigned char>(data[i]); };
  // The sync word is eleven set bits: the whole first byte and the top three bits of the second.
  const bool sync = byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0;
  // The layer is held in bits 2 and 1 of the second byte, where 01 means Layer III. For 0xFB,
  // shifting right by one and masking leaves 01.
  const bool layer3 = ((byte(1) >> 1) & 0x3) == 0x1;
  // Index 0 means a free bit rate and 15 is invalid, while sample rate index 3 is reserved. A
  // third byte of 0x90 gives 9 and 0, which pass.
  const int bitRateIndex = byte(2) >> 4;
  const int sampleRateIndex = (byte(2) >> 2) & 0x3;
  return sync && layer3 && bitRateIndex != 0 && bitRateIndex != 0xF && sampleRateIndex != 0x3;
}

// The field name phrases[] is sent escaped and repeated once for each phrase, in the given order.
// An empty list adds no such field, which is how the "no phrases" case is made.
std::string FormOf(const std::string& voice, const std::string& tmpName, const std::vector<std::string>& phrases,
                   const std::string& format = ".mp3") {
  std::string body = "voice_id=" + httplib::detail::encode_query_param(voice) +
                     "&tmp_name=" + httplib::detail::encode_query_param(tmpName) +
                     "&format=" + httplib::detail::encode_query_param(format);
  for (const auto& phrase : phrases) {
    body += "&phrases%5B%5D=" + httplib::detail::encode_query_param(phrase);
  }
  return body;
}

// Counts pieces, not bytes: 501 times "я" is 501 characters but 1002 bytes in UTF-8. Zero times
// gives an empty string.
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// GoogleTest builds a new fixture for each test, so every test has its own server and voice folder
// and its counters start afresh. That is why tests can expect exact counts.
class UserPhrasesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file is also what the busy-server test fetches to show that content is still served.
    content.Write("data/700/config.json", R"({"version":1})");
    server.Start({"--content", content.Root().string(), "--voice-dir", voiceDir.string()});
  }

  // The defaults make an authorised form request, and the refusal cases replace them one by one.
  // The result is null when no answer came, so callers must test it before reading it. Each call
  // has its own client, so a second thread can use it.
  httplib::Result Generate(const std::string& body,
                           const httplib::Headers& headers = {{"Token", ORVESSA_TEST_API_TOKEN}},
                           const std::string& type = PhraseForm) {
    httplib::Client client(server.AppUrl());
    client.set_read_timeout(PhraseSanity);
    return client.Post(Route.c_str(), headers, body, type.c_str());
  }

  // Voices `phrases` and downloads the archive the answer names, as the application does.
  std::map<std::string, std::string> VoiceAndDownload(const std::string& voice, const std::string& tmpName,
                                                      const std::vector<std::string>& phrases) {
    const auto answer = Generate(FormOf(voice, tmpName, phrases));
    // The failure is recorded here and an empty map returned, so a caller must still check for the
    // entries it needs before using them.
    if (!answer || answer->status != 200) {
      ADD_FAILURE() << "voicing failed: " << (answer ? answer->body : httplib::to_string(answer.error()));
      return {};
    }
    EXPECT_TRUE(answer->body.starts_with("/")) << answer->body;
    // Kept for tests that compare or take apart the path. Each call overwrites it, and it has no
    // lock: when a second thread calls this helper, join that thread before reading it.
    lastPath = answer->body;
    const auto archive = Get(answer->body);
    EXPECT_EQ(archive.status, 200) << answer->body;
    return archive.status == 200 ? Unzip(archive.body) : std::map<std::string, std::string>{};
  }

  // A GET that a loaded machine may answer late: an answer that never came is
  // a failure of the test, not a null result to read through.
  httplib::Response Get(const std::string& path) {
    httplib::Client client(server.AppUrl());
    client.set_read_timeout(PhraseSanity);
    const auto answer = client.Get(path.c_str());
    if (!answer) {
      ADD_FAILURE() << "GET " << path << ": " << httplib::to_string(answer.error());
      return {};
    }
    return *answer;
  }

  // Asks the server anew on each call. The counts run from the start of the server, so a test
  // compares running totals and not the work of a single request.
  nlohmann::json Counts() { return nlohmann::json::parse(Get("/__voicing").body); }

  ContentFolder content;
  // Initialised from `content`, so it must stay declared after it. The folder is only named here,
  // not created.
  std::filesystem::path voiceDir = content.Outside() / "voices";
  ServerProcess server;
  std::string lastPath;
};

// Phrase 0 of the sample category voiced by `narrator` in `language`: its text and its recording.
std::pair<std::string, std::string> SamplePhrase(const std::string& language, const std::string& narrator) {
  const auto document = nlohmann::json::parse(
      ReadFile(std::filesystem::path(ORVESSA_CONTENT_SOURCE_DIR) / "src" / language / "categories.json"));
  for (const auto& category : document["categories"]) {
    for (const auto& voice : category["voices"]) {
      // The first category with this narrator wins. Its pack is found by the voice's id, not by
      // the narrator's name.
      if (voice["imageType"] == narrator) {
        const auto pack = UnzipFile(std::filesystem::path(ORVESSA_SERVED_CONTENT_DIR) / "assets" / "voicesMp3" /
                                    (voice["id"].get<std::string>() + ".zip"));
        // Recordings are named by phrase index, so phrase 0 is 0.mp3. A pack without it gives an
        // empty recording, which the caller must reject.
        return {category["phrases"][0].get<std::string>(), pack.count("0.mp3") ? pack.at("0.mp3") : ""};
      }
    }
  }
  ADD_FAILURE() << "no sample category is voiced by " << narrator;
  return {};
}

TEST_F(UserPhrasesTest, VoicesPhrasesAsTheSamplePacksSpeakThemNamedByTheirTextHash) {
  const struct {
    std::string voice;
    std::string language;
    std::string narrator;
    std::string other;
  } cases[] = {
      {"en_allison", "en", "allison", "I am calm."},
      {"ru_pavel", "ru", "pavel", "Я спокоен."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.voice);
    const auto [sampleText, sampleRecording] = SamplePhrase(c.language, c.narrator);
    ASSERT_FALSE(sampleRecording.empty());
    // The same text twice makes one file.
    const auto entries = VoiceAndDownload(c.voice, "device-1", {sampleText, c.other, sampleText});
    // Three phrases with two distinct texts give two files. The checks up to the loop are ASSERTs
    // because at() below would throw on a missing name.
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_TRUE(entries.count(Md5Hex(sampleText) + ".mp3"));
    ASSERT_TRUE(entries.count(Md5Hex(c.other) + ".mp3"));
    for (const auto& [name, data] : entries) {
      EXPECT_TRUE(StartsWithMp3Frame(data)) << name;
    }
    // The recording must match the pack byte for byte, so any change in the voice settings shows.
    // Comparing inside EXPECT_TRUE keeps raw audio out of the failure message.
    EXPECT_TRUE(entries.at(Md5Hex(sampleText) + ".mp3") == sampleRecording)
        << "the voice, language, speed and pitch of the sample pack";
  }
  // Answered paths are each request's own and name the identity's folder.
  EXPECT_TRUE(lastPath.starts_with("/api/voices/userPhrases/device-1/")) << lastPath;
}

TEST_F(UserPhrasesTest, TextVoicedOnceInAVoiceIsTakenFromTheCache) {
  const std::vector<std::string> phrases = {"I am calm.", "I am strong."};
  const auto first = VoiceAndDownload("en_laura", "device-1", phrases);
  // Copied because the next download overwrites lastPath.
  const auto firstPath = lastPath;
  EXPECT_EQ(Counts()["synthesised"], 2);

  const auto again = VoiceAndDownload("en_laura", "device-1", phrases);
  // The total stays at 2 while fromCache rises to 2: both phrases were found.
  EXPECT_EQ(Counts()["synthesised"], 2) << "nothing synthesised again";
  EXPECT_EQ(Counts()["fromCache"], 2);
  EXPECT_TRUE(again == first);
  EXPECT_NE(lastPath, firstPath) << "every request gets an archive of its own";
  EXPECT_EQ(Get(firstPath).status, 200) << "the first is still there";

  // The cache is by voice: the same text in another voice is spoken anew.
  const auto otherVoice = VoiceAndDownload("en_james", "device-1", {"I am calm."});
  // One new pair of text and voice raises the total from 2 to 3.
  EXPECT_EQ(Counts()["synthesised"], 3);
  ASSERT_TRUE(otherVoice.count(Md5Hex("I am calm.") + ".mp3") && first.count(Md5Hex("I am calm.") + ".mp3"));
  EXPECT_TRUE(otherVoice.at(Md5Hex("I am calm.") + ".mp3") != first.at(Md5Hex("I am calm.") + ".mp3"));
}

TEST_F(UserPhrasesTest, RefusedRequestsWriteNothing) {
  const httplib::Headers token = {{"Token", ORVESSA_TEST_API_TOKEN}};
  const std::string ok = "phrases%5B%5D=I+am+calm.";
  // 201 phrases of 500 four-byte characters: the largest body the route must read to refuse it.
  const std::vector<std::string> tooMany(201, Repeat("\xF0\x9F\x8C\xBF", 500));
  const struct {
    std::string name;
    httplib::Headers headers;
    std::string type;
    std::string body;
    int status;
    std::string message;
  } cases[] = {
      {"no token", {}, PhraseForm, FormOf("en_allison", "d", {"Hi."}), 401, "Missing Token header"},
      {"wrong token", {{"Token", "wrong"}}, PhraseForm, FormOf("en_allison", "d", {"Hi."}), 401, "Invalid token"},
      {"not a form", token, "application/json", FormOf("en_allison", "d", {"Hi."}), 400, "form"},
      {"broken escape", token, PhraseForm, FormOf("en_allison", "d", {"Hi."}) + "&phrases%5B%5D=%G1", 400, "escape"},
      {"unknown voice", token, PhraseForm, FormOf("en_nobody", "d", {"Hi."}), 400, "Unknown voice_id 'en_nobody'"},
      {"no voice", token, PhraseForm, "tmp_name=d&format=.mp3&" + ok, 400, "Unknown voice_id"},
      {"tmp_name climbs up", token, PhraseForm, FormOf("en_allison", "../d", {"Hi."}), 400, "tmp_name"},
      {"tmp_name with a slash", token, PhraseForm, FormOf("en_allison", "a/b", {"Hi."}), 400, "tmp_name"},
      {"tmp_name hidden", token, PhraseForm, FormOf("en_allison", ".d", {"Hi."}), 400, "tmp_name"},
      {"tmp_name empty", token, PhraseForm, FormOf("en_allison", "", {"Hi."}), 400, "tmp_name"},
      {"tmp_name with a space", token, PhraseForm, FormOf("en_allison", "a b", {"Hi."}), 400, "tmp_name"},
      {"tmp_name too long", token, PhraseForm, FormOf("en_allison", std::string(129, 'a'), {"Hi."}), 400, "tmp_name"},
      {"other format", token, PhraseForm, FormOf("en_allison", "d", {"Hi."}, ".wav"), 400, "format"},
      {"no phrases", token, PhraseForm, FormOf("en_allison", "d", {}), 400, "No phrases[]"},
      {"201 phrases", token, PhraseForm, FormOf("en_allison", "d", tooMany), 400, "At most 200 phrases[]"},
      {"501 characters", token, PhraseForm, FormOf("ru_alena", "d", {"Да.", Repeat("я", 501)}), 400,
       "phrases[] 2 has 501 characters"},
      {"not UTF-8", token, PhraseForm, FormOf("en_allison", "d", {"caf\xE9"}), 400, "phrases[] 1 is not UTF-8"},
      {"empty phrase", token, PhraseForm, FormOf("en_allison", "d", {"Hi.", " "}), 400, "phrases[] 2 is empty"},
  };
  // All cases share one server, so the checks after the loop cover every refusal together.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = Generate(c.body, c.headers, c.type);
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, c.status) << answer->body;
    // Only part of the body has to match. Messages number phrases from 1 and count characters, not
    // bytes: the 501 letters "я" come second in their form and are reported as phrase 2 with 501
    // characters.
    EXPECT_NE(answer->body.find(c.message), std::string::npos) << answer->body;
  }
  EXPECT_EQ(Counts()["synthesised"], 0);
  EXPECT_TRUE(!std::filesystem::exists(voiceDir) || std::filesystem::is_empty(voiceDir)) << "nothing written";
}

TEST_F(UserPhrasesTest, ArchivesAreServedOnlyFromTheirOwnPaths) {
  VoiceAndDownload("en_kevin", "device-1", {"I am here."});
  // Shows that the archive exists, so the 404s below come from the paths asked for.
  EXPECT_EQ(Get(lastPath).status, 200);
  // Everything after the last slash, which is the archive's file name.
  const std::string id = lastPath.substr(lastPath.rfind('/') + 1);
  for (const std::string& path :
       {"/api/voices/userPhrases/device-2/" + id, "/api/voices/userPhrases/../" + id,
        std::string("/api/voices/userPhrases/device-1/00000000000000000000000000000000.zip")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Get(path).status, 404);
  }
}

TEST_F(UserPhrasesTest, OtherRoutesAnswerWhileALargeRequestIsVoiced) {
  // 200 phrases, one of the longest, more than a plain form's 8 kB.
  std::vector<std::string> phrases;
  // These 199 and the long one below make 200, the most a request may hold. The number in each
  // text keeps them distinct, so none can come from the cache.
  for (int i = 0; i < 199; ++i) {
    phrases.push_back("Фраза номер " + std::to_string(i) + ": я спокойна и уверена в себе.");
  }
  // "Я дышу. " has 8 characters, so 62 × 8 + 4 = 500, the longest phrase accepted.
  phrases.push_back(Repeat("Я дышу. ", 62) + "Тихо");
  // Atomic because both threads use it while the request runs. `entries` is plain and may be read
  // only after the join.
  std::atomic<bool> voiced = false;
  std::map<std::string, std::string> entries;
  std::thread large([&] {
    entries = VoiceAndDownload("ru_alena", "device-1", phrases);
    voiced = true;
  });

  const auto deadline = std::chrono::steady_clock::now() + PhraseSanity;
  // Waits until one phrase is done, so the requests below meet a voicing under way. It also ends
  // if the voicing finishes or fails early, or at the deadline.
  while (Counts()["synthesised"] == 0 && !voiced && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  httplib::Client app(server.AppUrl());
  // Much shorter than the bound on the voicing, so a route held up behind it for long fails here.
  app.set_read_timeout(5s);
  const auto content = app.Get("/app-data/data/700/config.json");
  const auto advice = app.Post("/api/ai/getAdvice", {{"Token", ORVESSA_TEST_API_TOKEN}},
                               "query=calm&language_id=en&gender=male&count=2", PhraseForm.c_str());
  // Must be read before the join, after which it would be false in every run.
  const bool answeredDuringVoicing = !voiced;
  large.join();

  ASSERT_TRUE(content);
  EXPECT_EQ(content->status, 200);
  ASSERT_TRUE(advice);
  EXPECT_EQ(advice->status, 200);
  EXPECT_TRUE(answeredDuringVoicing) << "the other routes were answered before the voicing ended";
  EXPECT_EQ(entries.size(), 200u);
  EXPECT_EQ(Counts()["synthesised"], 200);
}

TEST_F(UserPhrasesTest, AStopDoesNotWaitForTheVoicingInProgress) {
  // Far more than the grace a stop gets before it is killed, had it to voice them all.
  std::vector<std::string> phrases;
  for (int i = 0; i < 200; ++i) {
    // 29 characters eight times plus the prefix come to at most 244, well within the limit of 500,
    // so the request is accepted.
    phrases.push_back("Phrase " + std::to_string(i) + ": " + Repeat("I let the day go and I rest. ", 8));
  }
  // Written by the second thread and read after the join. The status stays 0 if no answer comes,
  // which fails the last check.
  int status = 0;
  std::string body;
  std::thread large([&] {
    if (const auto answer = Generate(FormOf("en_allison", "device-1", phrases))) {
      status = answer->status;
      body = answer->body;
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + PhraseSanity;
  while (Counts()["synthesised"] == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  // The stop has to come before the join; joining first would wait for the whole voicing and leave
  // nothing to interrupt.
  EXPECT_EQ(server.Stop(), 0) << "stopped on its own, not killed";
  large.join();
  // The interrupted request still gets a proper answer and not a dropped connection.
  EXPECT_EQ(status, 503) << body;
}

// Folders without a voices.json are passed over. In the others the folder name is the expected
// language, so a voice listed under src/ru must be found with the language "ru".
TEST(VoiceTableTest, EveryVoiceTheContentOffersCanBeSpoken) {
  for (const auto& folder :
       std::filesystem::directory_iterator(std::filesystem::path(ORVESSA_CONTENT_SOURCE_DIR) / "src")) {
    const auto list = folder.path() / "voices.json";
    if (!std::filesystem::exists(list)) {
      continue;
    }
    // Kept whole: a loop over a member of the parsed temporary would read a destroyed document.
    const auto document = nlohmann::json::parse(ReadFile(list));
    ASSERT_FALSE(document["voices"].empty()) << list;
    for (const auto& voice : document["voices"]) {
      const auto* speaking = server::VoiceTable::Find(voice["id"]);
      // An ASSERT, since the next line reads through the pointer.
      ASSERT_NE(speaking, nullptr) << voice["id"] << " of " << list;
      EXPECT_EQ(speaking->language, folder.path().filename().string());
    }
  }
}

}  // namespace
