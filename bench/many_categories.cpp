// Writes a categories document of COUNT categories made from a sample one:
// the sample's categories repeated in order under new ids and names, their
// icon numbers walking through every icon, every seventh marked new.
// scripts/bench-process serves it to time a start with a long catalogue.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

namespace {
constexpr int IconCount = 14;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SAMPLE.json COUNT OUT.json\n", argv[0]);
    return 2;
  }
  const int count = std::atoi(argv[2]);
  std::ifstream in(argv[1]);
  nlohmann::ordered_json document = nlohmann::ordered_json::parse(in, nullptr, false);
  if (document.is_discarded() || !document.contains("categories") || document["categories"].empty() || count < 1) {
    std::fprintf(stderr, "%s: no categories to repeat\n", argv[1]);
    return 1;
  }
  const auto sample = document["categories"];
  auto& categories = document["categories"];
  categories = nlohmann::ordered_json::array();
  for (int i = 0; i < count; ++i) {
    auto category = sample[static_cast<std::size_t>(i) % sample.size()];
    category["id"] = category["id"].get<std::string>() + "_" + std::to_string(i);
    category["name"] = category["name"].get<std::string>() + " " + std::to_string(i);
    category["icon"] = i % IconCount;
    category["is_new"] = i % 7 == 0;
    categories.push_back(std::move(category));
  }
  const std::string out = argv[3];
  const std::string temporary = out + ".part";
  std::ofstream(temporary) << document.dump();
  std::filesystem::rename(temporary, out);
  return 0;
}
