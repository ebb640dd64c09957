// Downloads a voice pack and unpacks it the way the application does (the
// engine's HTTP client writing to a file, then the zip extractor), several
// times, and prints the median milliseconds. scripts/bench sets it beside
// curl and unzip doing the same.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/files.h"
#include "engine/files/zip_extractor.h"
#include "engine/net/http_client.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s URL WORK-FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string url = argv[1];
  const std::filesystem::path work = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    const auto start = std::chrono::steady_clock::now();
    auto request = engine::HttpRequest::Get(url);
    const std::string archive = (work / "pack.zip").string();
    request->DownloadToFile(archive);
    auto& client = engine::HttpClient::Instance();
    client.Send(request);
    while (!request->IsDone()) client.Poll(5);
    if (request->Outcome() != engine::HttpOutcome::Success) {
      std::fprintf(stderr, "download failed: %s\n", request->ErrorText().c_str());
      return 1;
    }
    engine::ExtractZip(archive, (work / "out").string());
    engine::RemoveFile(archive);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%.1f\n", times[times.size() / 2]);
  return 0;
}
