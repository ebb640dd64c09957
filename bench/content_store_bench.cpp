// Serving a content document of the stand-in server: once after each change, which fills in its
// placeholders, and again unchanged. Each document holds one "{{CDN_BASE}}" in every 79 bytes
// (2.5 million in 200 MB); the file is read from a temporary folder (the page cache after the
// first round) and the change between rounds rewrites one byte of it. "ms" is the median of the
// serving, "floor_ms" that of the same bytes served from a .txt file, which is read and copied but
// not filled, and "ratio" is ms / floor_ms. The fill is linear when the 200 MB document costs about
// ten times the 20 MB one; scripts/bench prints that ratio (target at most 15). Unchanged, a
// document costs its reading and copying only.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "content_store.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t Megabyte = 1000 * 1000;

class Document {
 public:
  explicit Document(std::size_t megabytes) {
    char folder[] = "/tmp/orvessa-content-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    root = folder;
    std::string text = "{\"items\":[\n";
    const std::size_t size = megabytes * Megabyte;
    while (text.size() < size) {
      // 79 bytes a line, one placeholder each.
      const std::string number = std::to_string(100000000 + placeholders);
      text += "{\"id\":" + number + ",\"url\":\"{{CDN_BASE}}/assets/voicesMp3/" + number + ".zip\",\"size\":3},\n";
      ++placeholders;
    }
    text += "{}]}\n";
    bytes = text.size();
    std::ofstream(root / "doc.json", std::ios::binary) << text;
    std::ofstream(root / "doc.txt", std::ios::binary) << text;
  }
  ~Document() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // Rewrites one byte in place, outside any placeholder, so the document differs from the last round.
  void Change() {
    std::fstream file(root / "doc.json", std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(2);
    file.put(round++ % 2 == 0 ? 'J' : 'i');
  }

  std::filesystem::path root;
  std::size_t bytes = 0;
  std::size_t placeholders = 0;

 private:
  int round = 0;
};

void SetPlaceholders(server::ContentStore& store) {
  store.SetPlaceholder("{{CDN_BASE}}", "http://127.0.0.1:40123");
  store.SetPlaceholder("{{APP_BASE}}", "http://127.0.0.1:40124");
}

void Report(benchmark::State& state, const Document& document) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.bytes));
  state.counters["placeholders"] = static_cast<double>(document.placeholders);
}

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_ServeChangedDocument(benchmark::State& state) {
  Document document(static_cast<std::size_t>(state.range(0)));
  server::ContentStore store(document.root);
  SetPlaceholders(store);
  std::vector<double> served;
  std::vector<double> floor;
  for (auto _ : state) {
    state.PauseTiming();
    document.Change();
    state.ResumeTiming();
    const auto start = Clock::now();
    benchmark::DoNotOptimize(store.Read("doc.json"));
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(store.Read("doc.txt"));
    served.push_back(Milliseconds(middle - start));
    floor.push_back(Milliseconds(Clock::now() - middle));
  }
  Report(state, document);
  state.counters["ms"] = Median(served);
  state.counters["floor_ms"] = Median(floor);
  state.counters["ratio"] = Median(served) / Median(floor);
}
BENCHMARK(BM_ServeChangedDocument)->ArgName("MB")->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ServeUnchangedDocument(benchmark::State& state) {
  Document document(static_cast<std::size_t>(state.range(0)));
  server::ContentStore store(document.root);
  SetPlaceholders(store);
  benchmark::DoNotOptimize(store.Read("doc.json"));
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.Read("doc.json"));
  }
  Report(state, document);
}
BENCHMARK(BM_ServeUnchangedDocument)->ArgName("MB")->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Large buffers from memory already mapped, at both sizes. Otherwise the allocator recycles the
  // 20 MB ones and maps the 200 MB ones afresh every round, and the first touch of each new page
  // (costly in a virtual machine) would make a step in the cost per byte that is not the fill's.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
