#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/util/json_record.h"
#include "engine/util/lazy_text_list.h"

namespace engine {

// A cursor over JSON text that reads values straight into fields, with no
// tree between. It settles only text the tree reader would read the same way;
// anything else (a syntax error, a value of the wrong type, a repeated key, a
// number out of range, a byte-order mark, deep nesting) throws Unsettled, and
// ReadJsonRecord hands the text to the tree reader, whose records and errors
// are the answer.
class JsonTextReader {
 public:
  struct Unsettled {};

  explicit JsonTextReader(std::string_view text) : input(text) {}

  // The next character after whitespace, or '\0' at the end (which no value starts with).
  char Peek();
  bool TryConsume(char c);
  void Expect(char c);
  // After the top-level value: only whitespace may follow.
  void ExpectEnd();

  // At a '"': the decoded string.
  void ReadString(std::string& out);
  // At a '"': the decoded key, kept in scratch.
  std::string_view ReadKey(std::string& scratch);
  bool ReadBool();
  bool TryNull();
  // An integer that fits Int; a fraction, an exponent or a number out of range is unsettled.
  template <class Int>
  Int ReadInteger() {
    const std::string_view token = NumberToken();
    Int value{};
    if (!IsInteger(token)) throw Unsettled{};
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size()) throw Unsettled{};
    return value;
  }
  // Any value, checked as strictly as it is read, without keeping it.
  void SkipValue();
  // At a '[': an array of strings, checked as strictly as it is read, without keeping it; answers
  // its text.
  std::string_view SkipTexts();

  // The document the text lies in, when it outlives the records read: their lazy lists then keep
  // their arrays unread.
  std::shared_ptr<const std::string> document;

  // Nested records and lists deeper than this are left to the tree reader.
  static constexpr int MaxDepth = 256;
  int depth = 0;

 private:
  // Scans a string at '"'; appends its decoded text to out when out is given.
  void ScanString(std::string* out);
  std::uint32_t Hex4();
  void ExpectLiteral(std::string_view literal);
  // Checks one number's syntax and returns its text.
  std::string_view NumberToken();
  static bool IsInteger(std::string_view token);
  void SkipNumber();
  void SkipSpace();

  std::string_view input;
  std::size_t pos = 0;
};

namespace detail {

template <class T>
constexpr bool DirectlyReadable();

template <class Tuple>
struct AllFieldsReadable;
template <class... Fields>
struct AllFieldsReadable<std::tuple<Fields...>> {
  static constexpr bool value = (DirectlyReadable<std::remove_cvref_t<Fields>>() && ...);
};

// Texts, booleans, integers (not characters), lists of those but of bools,
// and records of at most 64 such fields.
template <class T>
constexpr bool DirectlyReadable() {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, LazyTextList>) {
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return !std::is_same_v<T, char> && !std::is_same_v<T, signed char> && !std::is_same_v<T, unsigned char> &&
           !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
           !std::is_same_v<T, char32_t>;
  } else if constexpr (IsVector<T>::value) {
    return !std::is_same_v<typename T::value_type, bool> && DirectlyReadable<typename T::value_type>();
  } else if constexpr (JsonRecord<T>) {
    using Tie = decltype(std::declval<T&>().JsonTie());
    return std::tuple_size_v<Tie> <= 64 && AllFieldsReadable<Tie>::value;
  } else {
    return false;
  }
}

template <class T>
void ReadValue(JsonTextReader& in, T& value);

template <class T, std::size_t... I>
void ReadFieldAt(JsonTextReader& in, T& record, std::size_t index, std::index_sequence<I...>) {
  auto fields = record.JsonTie();
  ((index == I ? (ReadValue(in, std::get<I>(fields)), 0) : 0), ...);
}

template <class T>
std::size_t FieldIndex(std::string_view key) {
  const auto& names = FieldNames<T>();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == key) return i;
  }
  return names.size();
}

template <class T>
void ReadValue(JsonTextReader& in, T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    in.ReadString(value);
  } else if constexpr (std::is_same_v<T, LazyTextList>) {
    if (in.depth >= JsonTextReader::MaxDepth) throw JsonTextReader::Unsettled{};
    if (in.document) {
      value = LazyTextList(in.document, in.SkipTexts());
    } else {
      ReadValue(in, value.Texts());
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    value = in.ReadBool();
  } else if constexpr (std::is_integral_v<T>) {
    value = in.template ReadInteger<T>();
  } else if constexpr (IsVector<T>::value) {
    in.Expect('[');
    if (++in.depth > JsonTextReader::MaxDepth) throw JsonTextReader::Unsettled{};
    value.clear();
    if (!in.TryConsume(']')) {
      do {
        ReadValue(in, value.emplace_back());
      } while (in.TryConsume(','));
      in.Expect(']');
    }
    --in.depth;
  } else {
    constexpr std::size_t count = std::tuple_size_v<decltype(value.JsonTie())>;
    in.Expect('{');
    if (++in.depth > JsonTextReader::MaxDepth) throw JsonTextReader::Unsettled{};
    if (!in.TryConsume('}')) {
      std::uint64_t seen = 0;
      std::string scratch;
      do {
        const std::string_view key = in.ReadKey(scratch);
        in.Expect(':');
        const std::size_t index = FieldIndex<T>(key);
        if (index == count) {
          in.SkipValue();
          continue;
        }
        // The tree keeps the last of repeated keys; rare enough to leave to it.
        if (seen & (std::uint64_t{1} << index)) throw JsonTextReader::Unsettled{};
        seen |= std::uint64_t{1} << index;
        // A null leaves the field at its default, which it still holds.
        if (!in.TryNull()) ReadFieldAt(in, value, index, std::make_index_sequence<count>{});
      } while (in.TryConsume(','));
      in.Expect('}');
    }
    --in.depth;
  }
}

}  // namespace detail

// The record read straight from the text, or none when the text is one the
// reader leaves to the tree (see JsonTextReader).
template <class T>
std::optional<T> TryReadJsonRecordDirectly(std::string_view text,
                                           std::shared_ptr<const std::string> document = nullptr) {
  if constexpr (detail::DirectlyReadable<T>()) {
    try {
      std::optional<T> record(std::in_place);
      JsonTextReader in(text);
      in.document = std::move(document);
      detail::ReadValue(in, *record);
      in.ExpectEnd();
      return record;
    } catch (const JsonTextReader::Unsettled&) {
    }
  }
  return std::nullopt;
}

// As FromJsonText: the same records from the same text, the same errors for
// bad text; but a record of texts, booleans, integers, lists and records is
// read straight from the text, several times faster, without the tree.
template <class T>
T ReadJsonRecord(std::string_view text) {
  if (auto record = TryReadJsonRecordDirectly<T>(text)) return std::move(*record);
  return FromJsonText<T>(text);
}

// As above, from a document the records may keep: their lazy lists are left unread, holding it.
template <class T>
T ReadJsonRecord(const std::shared_ptr<const std::string>& document) {
  if (auto record = TryReadJsonRecordDirectly<T>(*document, document)) return std::move(*record);
  return FromJsonText<T>(*document);
}

}  // namespace engine
