// Scrolling the main page's catalogue of 1,000 categories from the first tile to the last, in the
// real application under its automation driver against the real stand-in server: the wheel turned
// five notches a frame (200 canvas units, two tiles) until the last tile shows, then the glide to
// its stop, every frame drawn offscreen as the window would show it. The tiles are made as culling comes near them, so
// the longest frame is the figure the user feels; its target is under 16 ms (one frame at 60 Hz). Prints the figures
// with the target, "OVER TARGET" on a miss, and exits 1 when the figure misses.
//
// usage: orvessa_catalogue_scroll_bench CONTENT_DIR WORK_DIR [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/app_process.h"
#include "support/server_process.h"
#include "support/zip_entry.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::AppProcess;

constexpr int CategoryCount = 1000;
constexpr int IconCount = 14;
constexpr double TargetMs = 16;
// Notches a frame: 200 canvas units, about two tiles.
constexpr int NotchesPerFrame = 5;
using Clock = std::chrono::steady_clock;

using testsupport::ReadZipEntry;
using testsupport::WriteZip;

// The served content with its categories repeated under new ids and names until there are 1,000,
// as scripts/bench-process serves them; answers the last one's name.
std::string MakeContent(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links);
  const fs::path archive = to / "data" / "700" / "en.zip";
  json document = json::parse(ReadZipEntry(archive, "en.json"));
  const json sample = document.at("categories");
  json categories = json::array();
  for (int i = 0; i < CategoryCount; ++i) {
    json category = sample.at(static_cast<std::size_t>(i) % sample.size());
    category["id"] = category["id"].get<std::string>() + "_" + std::to_string(i);
    category["name"] = category["name"].get<std::string>() + " " + std::to_string(i);
    category["icon"] = i % IconCount;
    category["is_new"] = i % 7 == 0;
    categories.push_back(std::move(category));
  }
  const std::string last = categories.back().at("name");
  document["categories"] = std::move(categories);
  WriteZip(archive, "en.json", document.dump());
  return last;
}

struct Scroll {
  double longestMs = 0;
  double meanMs = 0;
  int frames = 0;
};

Scroll ScrollToTheEnd(const std::string& executable, const testsupport::ServerProcess& server, const fs::path& dataDir,
                      const std::string& lastName) {
  AppProcess app(executable);
  app.Start({server.AppUrl(), server.CdnUrl(), dataDir.string(), {"--system-language", "en"}});
  const auto must = [&app](const json& command) {
    const json answer = app.Send(command);
    if (!answer.value("ok", false)) throw std::runtime_error(command.dump() + " failed: " + answer.dump());
    return answer;
  };
  app.WaitFor({{"scene", "MainScene"}});
  app.WaitFor({{"object", "//CategoryBlock"}});
  // The welcome questionnaire of a first start, closed as a user would.
  if (app.WaitFor({{"object", "//WelcomePanel"}}, 2).value("ok", false)) {
    must({{"cmd", "advance"}, {"seconds", 1}});
    must({{"cmd", "key"}, {"key", "back"}});
  }
  must({{"cmd", "advance"}, {"seconds", 1}});
  must({{"cmd", "frameTimes"}, {"draw", true}});
  // Drawn for a second before the scroll, as a window has shown the page before it.
  must({{"cmd", "advance"}, {"seconds", 1}});
  must({{"cmd", "frameTimes"}});
  const json atTheEnd = {{"cmd", "wait"}, {"until", {{"text", lastName}}}, {"timeout", 0}};
  const json turn = {{"cmd", "scroll"}, {"path", "//CataloguePage"}, {"y", -NotchesPerFrame}};
  // Twice the list's length in turns at most.
  constexpr int MostTurns = 2 * CategoryCount * 104 / (40 * NotchesPerFrame);
  Scroll scroll;
  double totalMs = 0;
  bool reached = false;
  for (int i = 0; i < MostTurns && !reached; ++i) {
    // One turn is one frame: its round trip holds the frame and the pipe's few microseconds.
    const auto sent = Clock::now();
    must(turn);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    scroll.longestMs = std::max(scroll.longestMs, ms);
    totalMs += ms;
    ++scroll.frames;
    if (i % 10 == 9) reached = app.Send(atTheEnd).value("ok", false);
  }
  // The glide after the last turn, to its stop.
  must({{"cmd", "advance"}, {"seconds", 1}});
  const json glide = must({{"cmd", "frameTimes"}, {"draw", false}});
  app.Stop();
  if (!reached) throw std::runtime_error("the last tile never came into view");
  scroll.longestMs = std::max(scroll.longestMs, glide.at("longestMs").get<double>());
  scroll.frames += glide.at("frames").get<int>();
  totalMs += glide.at("totalMs").get<double>();
  scroll.meanMs = totalMs / scroll.frames;
  return scroll;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR WORK_DIR [RUNS]\n", argv[0]);
    return 2;
  }
  const fs::path servedContent = argv[1];
  const fs::path work = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const std::string executable = AppProcess::DefaultExecutable();
  try {
    fs::create_directories(work);
    const fs::path content = work / "content";
    const std::string lastName = MakeContent(servedContent, content);
    testsupport::ServerProcess server;
    server.Start({"--content", content.string()});
    const fs::path dataDir = work / "data";
    fs::remove_all(dataDir);
    // The first start fills the cache; every later one is a warm start.
    const std::string first = executable + " --headless --system-language en --server " + server.AppUrl() + " --cdn " +
                              server.CdnUrl() + " --data-dir " + dataDir.string() + " >/dev/null 2>&1";
    if (std::system(first.c_str()) != 0) throw std::runtime_error("the first start failed: " + first);
    std::vector<Scroll> scrolls;
    for (int run = 0; run < runs; ++run) scrolls.push_back(ScrollToTheEnd(executable, server, dataDir, lastName));
    std::sort(scrolls.begin(), scrolls.end(),
              [](const Scroll& a, const Scroll& b) { return a.longestMs < b.longestMs; });
    const Scroll& median = scrolls[scrolls.size() / 2];
    std::printf(
        "scrolling the catalogue of 1,000 categories to its end, drawn: longest frame %.1f ms (target < %.0f), "
        "mean %.2f ms over %d frames; median of %d runs, longest %.1f to %.1f ms\n",
        median.longestMs, TargetMs, median.meanMs, median.frames, runs, scrolls.front().longestMs,
        scrolls.back().longestMs);
    if (median.longestMs < TargetMs) return 0;
    std::printf("catalogue scroll: OVER TARGET\n");
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvessa_catalogue_scroll_bench: %s\n", e.what());
    return 2;
  }
}
