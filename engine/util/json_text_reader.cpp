#include "engine/util/json_text_reader.h"

#include <array>
#include <cstring>

namespace engine {
namespace {

// Bytes that stand for themselves inside a string: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> PlainInString = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// Whether any of the eight bytes at p is a quote, a backslash, a control
// character or part of a multi-byte sequence (it may say so for a plain byte
// that follows one of them, never miss one).
bool NeedsALook(const char* p) {
  constexpr std::uint64_t Ones = 0x0101010101010101, Highs = 0x8080808080808080;
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  const auto hasZero = [](std::uint64_t w) { return (w - Ones) & ~w & Highs; };
  const std::uint64_t below0x20 = (word - 0x20 * Ones) & ~word & Highs;
  return ((word & Highs) | below0x20 | hasZero(word ^ ('"' * Ones)) | hasZero(word ^ ('\\' * Ones))) != 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

void JsonTextReader::SkipSpace() {
  while (pos < input.size()) {
    const char c = input[pos];
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
    ++pos;
  }
}

char JsonTextReader::Peek() {
  SkipSpace();
  return pos < input.size() ? input[pos] : '\0';
}

bool JsonTextReader::TryConsume(char c) {
  if (Peek() != c) return false;
  ++pos;
  return true;
}

void JsonTextReader::Expect(char c) {
  if (!TryConsume(c)) throw Unsettled{};
}

void JsonTextReader::ExpectEnd() {
  SkipSpace();
  if (pos != input.size()) throw Unsettled{};
}

void JsonTextReader::ExpectLiteral(std::string_view literal) {
  if (input.substr(pos, literal.size()) != literal) throw Unsettled{};
  pos += literal.size();
}

bool JsonTextReader::ReadBool() {
  const char c = Peek();
  if (c == 't') {
    ExpectLiteral("true");
    return true;
  }
  if (c == 'f') {
    ExpectLiteral("false");
    return false;
  }
  throw Unsettled{};
}

bool JsonTextReader::TryNull() {
  if (Peek() != 'n') return false;
  ExpectLiteral("null");
  return true;
}

void JsonTextReader::ReadString(std::string& out) {
  out.clear();
  ScanString(&out);
}

std::string_view JsonTextReader::ReadKey(std::string& scratch) {
  scratch.clear();
  ScanString(&scratch);
  return scratch;
}

void JsonTextReader::ScanString(std::string* out) {
  if (Peek() != '"') throw Unsettled{};
  const std::size_t size = input.size();
  std::size_t run = ++pos;  // the start of the text not yet copied
  for (;;) {
    // Eight bytes at a time while none of them needs a look (most of a phrase), then byte by byte.
    while (pos + 8 <= size && !NeedsALook(input.data() + pos)) pos += 8;
    while (pos < size && PlainInString[static_cast<unsigned char>(input[pos])]) ++pos;
    if (pos >= size) throw Unsettled{};
    const auto c = static_cast<unsigned char>(input[pos]);
    if (c == '"') {
      if (out) out->append(input.data() + run, pos - run);
      ++pos;
      return;
    }
    if (c >= 0x80) {
      const std::size_t length = detail::Utf8Length(input, pos);
      if (length == 0) throw Unsettled{};
      pos += length;
      continue;
    }
    if (c != '\\') throw Unsettled{};  // a control character
    if (out) out->append(input.data() + run, pos - run);
    if (++pos >= size) throw Unsettled{};
    const char escape = input[pos++];
    char plain = 0;
    switch (escape) {
      case '"': plain = '"'; break;
      case '\\': plain = '\\'; break;
      case '/': plain = '/'; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      case 'u': {
        std::uint32_t code = Hex4();
        if (code >= 0xD800 && code <= 0xDBFF) {
          if (input.substr(pos, 2) != "\\u") throw Unsettled{};
          pos += 2;
          const std::uint32_t low = Hex4();
          if (low < 0xDC00 || low > 0xDFFF) throw Unsettled{};
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
          throw Unsettled{};
        }
        if (out) AppendUtf8(*out, code);
        break;
      }
      default: throw Unsettled{};
    }
    if (plain && out) *out += plain;
    run = pos;
  }
}

std::uint32_t JsonTextReader::Hex4() {
  if (pos + 4 > input.size()) throw Unsettled{};
  std::uint32_t code = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexValue(input[pos++]);
    if (digit < 0) throw Unsettled{};
    code = code * 16 + static_cast<std::uint32_t>(digit);
  }
  return code;
}

std::string_view JsonTextReader::NumberToken() {
  SkipSpace();
  const std::size_t size = input.size();
  const std::size_t start = pos;
  const auto digits = [&] {
    const std::size_t first = pos;
    while (pos < size && IsDigit(input[pos])) ++pos;
    if (pos == first) throw Unsettled{};
  };
  if (pos < size && input[pos] == '-') ++pos;
  if (pos < size && input[pos] == '0') {
    ++pos;
  } else {
    digits();
  }
  if (pos < size && input[pos] == '.') {
    ++pos;
    digits();
  }
  if (pos < size && (input[pos] == 'e' || input[pos] == 'E')) {
    ++pos;
    if (pos < size && (input[pos] == '+' || input[pos] == '-')) ++pos;
    digits();
  }
  return input.substr(start, pos - start);
}

bool JsonTextReader::IsInteger(std::string_view token) { return token.find_first_of(".eE") == std::string_view::npos; }

void JsonTextReader::SkipNumber() {
  const std::string_view token = NumberToken();
  // Up to 18 digits always fit the tree's integers; anything longer it reads as a double,
  // and refuses one that overflows.
  if (IsInteger(token) && token.size() <= 18) return;
  double value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || end != token.data() + token.size()) throw Unsettled{};
}

std::string_view JsonTextReader::SkipTexts() {
  if (Peek() != '[') throw Unsettled{};
  const std::size_t from = pos++;
  if (!TryConsume(']')) {
    do {
      ScanString(nullptr);
    } while (TryConsume(','));
    Expect(']');
  }
  return input.substr(from, pos - from);
}

void JsonTextReader::SkipValue() {
  // Iterative, so no nesting of skipped values can exhaust the stack.
  std::vector<char> open;  // '{' or '[' for each container entered
  for (;;) {
    const char c = Peek();
    bool scalar = true;
    if (c == '{' || c == '[') {
      ++pos;
      if (TryConsume(c == '{' ? '}' : ']')) {
        // an empty container is done at once
      } else {
        open.push_back(c);
        if (c == '{') {
          ScanString(nullptr);
          Expect(':');
        }
        scalar = false;
      }
    } else if (c == '"') {
      ScanString(nullptr);
    } else if (c == 't') {
      ExpectLiteral("true");
    } else if (c == 'f') {
      ExpectLiteral("false");
    } else if (c == 'n') {
      ExpectLiteral("null");
    } else {
      SkipNumber();
    }
    if (!scalar) continue;
    // After a value: the next member, or the end of as many containers as close here.
    for (;;) {
      if (open.empty()) return;
      if (TryConsume(',')) {
        if (open.back() == '{') {
          ScanString(nullptr);
          Expect(':');
        }
        break;
      }
      Expect(open.back() == '{' ? '}' : ']');
      open.pop_back();
    }
  }
}

}  // namespace engine
