#include "engine/util/json_record.h"

#include <stdexcept>

namespace engine::detail {

std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;  // start of the run not yet copied
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = Utf8Length(text, i);
      if (length == 0) {
        // The printer's own message names the byte and where it stands.
        (void)Json(std::string(text)).dump();
        throw std::logic_error("text that is not UTF-8 was printed");
      }
      i += length;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    out.append(text.data() + plain, i - plain);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += Hex[c >> 4];
        out += Hex[c & 0xF];
    }
    plain = ++i;
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

void ReportLenient(const LenientReading& reading, const std::exception& error) {
  std::string path;
  for (std::string_view part : reading.path) path.append(path.empty() ? "" : ".").append(part);
  (*reading.report)(path, error.what());
}

void ThrowNotInteger(const Json& j) {
  throw nlohmann::detail::type_error::create(
      302, std::string("type must be an integer, but is ") + (j.is_number_float() ? "a fraction" : j.type_name()), &j);
}

void ThrowIntegerOutOfRange(const Json& j) {
  throw nlohmann::detail::out_of_range::create(406, "integer out of range: " + j.dump(), &j);
}

void ThrowNotObject(const Json& j) {
  throw nlohmann::detail::type_error::create(302, std::string("type must be object, but is ") + j.type_name(), &j);
}

std::string DumpJson(const Json& j) { return j.dump(); }

}  // namespace engine::detail

namespace engine {

Json ParseJson(std::string_view text) { return Json::parse(text); }

}  // namespace engine
