// Any bytes as a form body either decode or are refused with std::invalid_argument. What
// decodes, encoded again, decodes to the same fields, and the fields by name keep the last value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include "url_form.h"

namespace {

std::string Encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  server::UrlForm::Fields fields;
  try {
    fields = server::UrlForm::Decode(body);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  std::string again;
  for (const auto& [name, value] : fields) {
    if (!again.empty()) again += '&';
    again += Encode(name) + "=" + Encode(value);
  }
  if (server::UrlForm::Decode(again) != fields) {
    std::fprintf(stderr, "decoding is not stable for: %s\n", body.c_str());
    std::abort();
  }
  std::map<std::string, std::string> lastValues;
  for (const auto& [name, value] : fields) lastValues[name] = value;
  if (server::UrlForm::DecodeByName(body) != lastValues) {
    std::fprintf(stderr, "the fields by name differ for: %s\n", body.c_str());
    std::abort();
  }
  return 0;
}
