// Own phrases voiced by the stand-in server, measured as the application meets them, against the
// server at URL (scripts/bench starts it):
// - 20 new phrases end to end (the request, the synthesis, the archive, its download and unpacking
//   with the engine's client and extractor) beside espeak-ng and lame run directly on the same 20
//   texts, one after another as the sample packs are recorded; target: at most 1.3 times;
// - the same 20 texts asked again (all in the server's cache) and downloaded, beside one plain
//   download of the archive (both to a file, flushed, as voice packs are); target: at most 1.5 times;
// - the answer time of an unrelated route (a content document) while 200 phrases are voiced;
//   target: every answer under 50 ms.
// Prints each figure with its target, "OVER TARGET" on a miss, and exits with 3 when one is missed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/zip_extractor.h"
#include "engine/net/http_client.h"
#include "voice_table.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Fields = std::vector<std::pair<std::string, std::string>>;

constexpr const char* Voice = "en_allison";
constexpr double EndToEndTarget = 1.3;
constexpr double CachedTarget = 1.5;
constexpr double AnswerTargetMs = 50;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::shared_ptr<engine::HttpRequest> Run(std::shared_ptr<engine::HttpRequest> request) {
  auto& client = engine::HttpClient::Instance();
  client.Send(request);
  while (!request->IsDone()) client.Poll(1);
  if (request->Outcome() != engine::HttpOutcome::Success) {
    throw std::runtime_error(request->Url() + ": " + request->ErrorText() + " " + request->Body());
  }
  return request;
}

std::shared_ptr<engine::HttpRequest> VoicingRequest(const std::string& url, const std::vector<std::string>& texts) {
  Fields fields = {{"voice_id", Voice}, {"tmp_name", "bench"}, {"format", ".mp3"}};
  for (const auto& text : texts) fields.emplace_back("phrases[]", text);
  auto request = engine::HttpRequest::PostForm(url + "/api/voices/generateUserPhrases/", fields);
  request->SetHeader("Token", ORVESSA_API_TOKEN);
  return request;
}

void Download(const std::string& url, const std::filesystem::path& file) {
  auto request = engine::HttpRequest::Get(url);
  request->DownloadToFile(file.string());
  Run(request);
}

// Asks for `texts`, downloads the archive and, with `unpack`, unpacks it as a voice pack is.
std::string VoiceAndFetch(const std::string& url, const std::vector<std::string>& texts,
                          const std::filesystem::path& work, bool unpack) {
  const std::string path = Run(VoicingRequest(url, texts))->Body();
  const auto archive = work / "phrases.zip";
  Download(url + path, archive);
  if (unpack) {
    engine::ExtractZip(archive.string(), (work / "unpacked").string());
    std::filesystem::remove(archive);
  }
  return path;
}

void RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (error != 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("running " + args[0] + " failed");
  }
}

// espeak-ng and lame on each text, as the sample packs are recorded.
void VoiceDirectly(const std::vector<std::string>& texts, const std::filesystem::path& work) {
  const auto& voice = *server::VoiceTable::Find(Voice);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto base = work / ("direct" + std::to_string(i));
    std::ofstream(base.string() + ".txt") << texts[i] << "\n";
    RunProgram({"espeak-ng", "-v", voice.espeakVoice, "-s", std::to_string(voice.wordsPerMinute), "-p",
                std::to_string(voice.pitch), "-w", base.string() + ".wav", "-f", base.string() + ".txt"});
    RunProgram({"lame", "--quiet", "-m", "m", "-b", "32", base.string() + ".wav", base.string() + ".mp3"});
  }
}

std::vector<std::string> Texts(const std::string& tag, int count) {
  static const char* const words[] = {"calm", "strong", "kind", "brave", "patient", "grateful", "steady", "free"};
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    texts.push_back("Today, " + tag + " " + std::to_string(i) + ", I am " + words[i % 8] +
                    " and I breathe slowly, one breath after another.");
  }
  return texts;
}

bool Report(const std::string& what, double ratio, double target) {
  const bool met = ratio <= target;
  std::printf("%s, ratio %.2f (target <= %.1f)%s\n", what.c_str(), ratio, target, met ? "" : " OVER TARGET");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s APP-URL WORK-FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string url = argv[1];
  const std::filesystem::path work = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
  try {
    const std::string session = std::to_string(std::random_device()() % 100000);
    std::vector<double> endToEnd, direct, cached, cachedRequest, plain;
    for (int run = 0; run < runs; ++run) {
      std::filesystem::remove_all(work);
      std::filesystem::create_directories(work);
      // New texts every run, so the server has none of them yet, even from an earlier bench.
      const auto texts = Texts(session + " " + std::to_string(run), 20);

      auto start = Clock::now();
      const std::string path = VoiceAndFetch(url, texts, work, true);
      endToEnd.push_back(MsSince(start));

      start = Clock::now();
      VoiceDirectly(texts, work);
      direct.push_back(MsSince(start));

      // Short, so each pair is taken side by side a few times, in both orders.
      for (int pair = 0; pair < 6; ++pair) {
        const auto plainDownload = [&] {
          const auto from = Clock::now();
          Download(url + path, work / "again.zip");
          plain.push_back(MsSince(from));
        };
        if (pair % 2 == 1) plainDownload();
        start = Clock::now();
        const std::string again = Run(VoicingRequest(url, texts))->Body();
        cachedRequest.push_back(MsSince(start));
        Download(url + again, work / "cached.zip");
        cached.push_back(MsSince(start));
        if (pair % 2 == 0) plainDownload();
      }
    }
    bool met = true;
    char line[256];
    std::snprintf(line, sizeof line,
                  "20 new phrases voiced end to end: %.1f ms beside espeak-ng + lame directly %.1f ms",
                  Median(endToEnd), Median(direct));
    met &= Report(line, Median(endToEnd) / Median(direct), EndToEndTarget);
    std::snprintf(line, sizeof line,
                  "the same 20 asked again (server cache) and downloaded: %.2f ms (the request %.2f ms) beside a plain "
                  "download %.2f ms",
                  Median(cached), Median(cachedRequest), Median(plain));
    met &= Report(line, Median(cached) / Median(plain), CachedTarget);

    // 200 phrases being voiced; the content route is asked again and again meanwhile.
    auto large = VoicingRequest(url, Texts("large " + session, 200));
    auto& client = engine::HttpClient::Instance();
    client.Send(large);
    std::vector<double> answers;
    while (!large->IsDone()) {
      const auto start = Clock::now();
      auto other = engine::HttpRequest::Get(url + "/app-data/data/700/config.json");
      client.Send(other);
      while (!other->IsDone()) client.Poll(1);
      if (other->Outcome() != engine::HttpOutcome::Success) throw std::runtime_error(other->ErrorText());
      // Only answers given while the voicing still ran count.
      if (!large->IsDone()) answers.push_back(MsSince(start));
    }
    if (large->Outcome() != engine::HttpOutcome::Success) throw std::runtime_error(large->ErrorText());
    const double worst = answers.empty() ? 0 : *std::max_element(answers.begin(), answers.end());
    const bool answeredInTime = !answers.empty() && worst < AnswerTargetMs;
    std::printf(
        "a content document while 200 phrases are voiced: %zu answers, median %.2f ms, worst %.2f ms "
        "(target < %.0f ms)%s\n",
        answers.size(), answers.empty() ? 0 : Median(answers), worst, AnswerTargetMs,
        answeredInTime ? "" : " OVER TARGET");
    met &= answeredInTime;
    std::filesystem::remove_all(work);
    return met ? 0 : 3;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "voicing bench: %s\n", error.what());
    return 1;
  }
}
