#include "engine/util/json_record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

void JsonOut::Grow(std::size_t n) {
  const std::size_t size = Size();
  text_.resize(std::max(text_.size() * 2, size + n));
  at_ = text_.data() + size;
  end_ = text_.data() + text_.size();
}

namespace {

// What each byte asks of a JSON string: 0 as it stands, 1 an escape, 2 the lead of a UTF-8 sequence to check.
constexpr std::array<std::uint8_t, 256> ByteKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (int c = 0; c < 0x20; ++c) kinds[c] = 1;
  kinds['"'] = kinds['\\'] = 1;
  for (int c = 0x80; c < 0x100; ++c) kinds[c] = 2;
  return kinds;
}();

// Whether any of the eight bytes at p is a control character, a quote, a
// backslash or past ASCII.
bool Notable(const char* p) {
  constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  const auto zeroByte = [](std::uint64_t x) { return (x - Ones) & ~x & Highs; };
  return ((v & Highs) | ((v - 0x20 * Ones) & ~v & Highs) | zeroByte(v ^ ('"' * Ones)) | zeroByte(v ^ ('\\' * Ones))) !=
         0;
}

}  // namespace

void AppendJsonString(JsonOut& out, std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  out.Put('"');
  std::size_t plain = 0;  // start of the run not yet copied
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    // Eight bytes at a time while none of them needs a look.
    while (i + 8 <= size && !Notable(text.data() + i)) i += 8;
    if (i == size) break;
    const auto c = static_cast<unsigned char>(text[i]);
    const std::uint8_t kind = ByteKinds[c];
    if (kind == 0) {
      ++i;
      continue;
    }
    if (kind == 2) {
      const std::size_t length = Utf8Length(text, i);
      if (length == 0) {
        // The printer's own message names the byte and where it stands.
        (void)Json(std::string(text)).dump();
        throw std::logic_error("text that is not UTF-8 was printed");
      }
      i += length;
      continue;
    }
    out.Put(text.substr(plain, i - plain));
    switch (c) {
      case '"': out.Put("\\\""); break;
      case '\\': out.Put("\\\\"); break;
      case '\b': out.Put("\\b"); break;
      case '\f': out.Put("\\f"); break;
      case '\n': out.Put("\\n"); break;
      case '\r': out.Put("\\r"); break;
      case '\t': out.Put("\\t"); break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', Hex[c >> 4], Hex[c & 0xF]};
        out.Put(std::string_view(escape, sizeof escape));
      }
    }
    plain = ++i;
  }
  out.Put(text.substr(plain));
  out.Put('"');
}

void AppendJsonString(std::string& out, std::string_view text) {
  std::string tail;
  JsonOut writer(tail, text.size() + 2);
  AppendJsonString(writer, text);
  writer.Finish();
  out += tail;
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
