#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/util/json_fields.h"
#include "engine/util/lazy_text_list.h"

namespace engine {

template <class T>
concept JsonRecord = requires(T t) {
  t.JsonTie();
  T::JsonFieldNames();
};

// Told of each field a lenient reading left at its default: the field's
// dotted path from the record ("settings.delay") and why.
using FieldErrorReport = std::function<void(const std::string& field, const std::string& reason)>;

namespace detail {

// The lenient reading in progress on this thread, if any, and the path of
// fields it is inside.
struct LenientReading {
  const FieldErrorReport* report = nullptr;
  std::vector<std::string_view> path;
};
inline thread_local LenientReading* lenientReading = nullptr;

class LenientScope {
 public:
  explicit LenientScope(LenientReading& reading) : previous_(std::exchange(lenientReading, &reading)) {}
  ~LenientScope() { lenientReading = previous_; }
  LenientScope(const LenientScope&) = delete;
  LenientScope& operator=(const LenientScope&) = delete;

 private:
  LenientReading* previous_;
};

// A float goes into JSON as a double; widened as it is, it would print as
// 0.7570000290870667. The double nearest to the float's shortest text prints
// as that text and reads back as the same float.
inline double ShortestDouble(float value) {
  if (!std::isfinite(value)) return value;
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double shortest = value;
  if (written.ec == std::errc()) std::from_chars(text, written.ptr, shortest);
  return shortest;
}

template <class BasicJson, class Field>
void WriteField(BasicJson& slot, const Field& field) {
  if constexpr (std::is_same_v<Field, float>) {
    slot = ShortestDouble(field);
  } else {
    slot = field;
  }
}

// Tells the lenient reading's report of the field it is in and why it was left at its default.
void ReportLenient(const LenientReading& reading, const std::exception& error);

// A default record, made once per type: a field left at its default is copied from it.
template <class T>
const T& Fresh() {
  static const T fresh{};
  return fresh;
}

// Splits the stringified field list once per record type.
template <class T>
const std::vector<std::string>& FieldNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    std::string_view all = T::JsonFieldNames();
    while (!all.empty()) {
      auto comma = all.find(',');
      auto part = all.substr(0, comma);
      while (!part.empty() && (part.front() == ' ' || part.front() == '\n')) part.remove_prefix(1);
      while (!part.empty() && (part.back() == ' ' || part.back() == '\n')) part.remove_suffix(1);
      out.emplace_back(part);
      if (comma == std::string_view::npos) break;
      all.remove_prefix(comma + 1);
    }
    return out;
  }();
  return names;
}

// A reading's errors and the tree's printer, compiled once here rather than in every field of
// every record that reaches them (for the other tree types, inline below).
[[noreturn]] void ThrowNotInteger(const Json& j);
[[noreturn]] void ThrowIntegerOutOfRange(const Json& j);
[[noreturn]] void ThrowNotObject(const Json& j);
std::string DumpJson(const Json& j);

// nlohmann quietly reads true, 1.5 or 2^40 into an int (as 1, 1 and 0); an
// integer field takes only a JSON integer that fits it.
template <class BasicJson, class Field>
void ReadField(const BasicJson& j, Field& field) {
  if constexpr (std::is_integral_v<Field> && !std::is_same_v<Field, bool>) {
    if (!j.is_number_integer()) {
      if constexpr (std::is_same_v<BasicJson, Json>) {
        ThrowNotInteger(j);
      } else {
        throw nlohmann::detail::type_error::create(
            302, std::string("type must be an integer, but is ") + (j.is_number_float() ? "a fraction" : j.type_name()),
            &j);
      }
    }
    const bool fits = j.is_number_unsigned() ? std::in_range<Field>(j.template get<std::uint64_t>())
                                             : std::in_range<Field>(j.template get<std::int64_t>());
    if (!fits) {
      if constexpr (std::is_same_v<BasicJson, Json>) {
        ThrowIntegerOutOfRange(j);
      } else {
        throw nlohmann::detail::out_of_range::create(406, "integer out of range: " + j.dump(), &j);
      }
    }
    field = j.template get<Field>();
  } else {
    j.get_to(field);
  }
}

// The length of the well-formed UTF-8 sequence at text[i] (no overlong forms,
// surrogates or code points past U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view text, std::size_t i);

// The text being written: appends go straight into the string's buffer,
// which doubles when full, with no call into the library per append (a record
// is mostly short keys, dates and numbers). Finish trims it to what was written.
class JsonOut {
 public:
  JsonOut(std::string& text, std::size_t expected) : text_(text) {
    text_.resize(std::max<std::size_t>(expected, 64));
    at_ = text_.data();
    end_ = at_ + text_.size();
  }
  JsonOut(const JsonOut&) = delete;
  JsonOut& operator=(const JsonOut&) = delete;

  std::size_t Size() const { return static_cast<std::size_t>(at_ - text_.data()); }
  [[gnu::always_inline]] void Put(char c) {
    if (at_ == end_) Grow(1);
    *at_++ = c;
  }
  [[gnu::always_inline]] void Put(std::string_view part) {
    const std::size_t n = part.size();
    if (static_cast<std::size_t>(end_ - at_) < n) Grow(n);
    const char* from = part.data();
    // Short parts by two fixed-size copies that may overlap, which compile to moves.
    if (n >= 8 && n <= 16) {
      std::memcpy(at_, from, 8);
      std::memcpy(at_ + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(at_, from, 4);
      std::memcpy(at_ + n - 4, from + n - 4, 4);
    } else if (n < 4) {
      for (std::size_t i = 0; i < n; ++i) at_[i] = from[i];
    } else {
      std::memcpy(at_, from, n);
    }
    at_ += n;
  }
  // Room for n bytes at the returned place; Advance says how far they were written.
  char* Room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) Grow(n);
    return at_;
  }
  void Advance(char* to) { at_ = to; }
  void Finish() { text_.resize(Size()); }

 private:
  void Grow(std::size_t n);

  std::string& text_;
  char* at_;
  char* end_;
};

// Appends text as a JSON string, escaped as the tree's printer escapes it
// (the short escapes, other control characters as \u00xx, everything else as
// it stands); text that is not UTF-8 throws the printer's own error.
void AppendJsonString(JsonOut& out, std::string_view text);
void AppendJsonString(std::string& out, std::string_view text);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
void WriteJson(JsonOut& out, const T& value);

// The keys of a record type, each as it is written after what comes before
// it: "{\"first\":", then ",\"next\":" for every later field.
template <class T>
const std::vector<std::string>& QuotedKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const auto& name : FieldNames<T>()) {
      std::string key(out.empty() ? "{" : ",");
      AppendJsonString(key, name);
      key += ':';
      out.push_back(std::move(key));
    }
    return out;
  }();
  return keys;
}

// Where the pieces start, while ToJsonPieces writes on this thread.
inline thread_local std::vector<std::size_t>* pieceStarts = nullptr;

template <class T>
void WriteJson(JsonOut& out, const T& value) {
  if constexpr (requires { T::JsonPieceStart; }) {
    if (pieceStarts) pieceStarts->push_back(out.Size());
  }
  if constexpr (JsonRecord<T>) {
    const auto& keys = QuotedKeys<T>();
    std::size_t i = 0;
    std::apply([&](const auto&... field) { ((out.Put(keys[i++]), WriteJson(out, field)), ...); }, value.JsonTie());
    out.Put('}');
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    AppendJsonString(out, value);
  } else if constexpr (std::is_same_v<T, LazyTextList>) {
    WriteJson(out, value.Texts());
  } else if constexpr (std::is_same_v<T, bool>) {
    out.Put(value ? std::string_view("true") : std::string_view("false"));
  } else if constexpr (std::is_integral_v<T>) {
    constexpr std::size_t Digits = 24;
    char* at = out.Room(Digits);
    out.Advance(std::to_chars(at, at + Digits, value).ptr);
  } else if constexpr (IsVector<T>::value) {
    out.Put('[');
    bool first = true;
    for (const auto& element : value) {
      if (!first) out.Put(',');
      first = false;
      WriteJson(out, static_cast<const typename T::value_type&>(element));
    }
    out.Put(']');
  } else {
    // Fractions and whatever else the tree knows (enumerations and the like)
    // are rare in records: printed by the tree's own printer, so they match.
    Json j;
    WriteField(j, value);
    out.Put(DumpJson(j));
  }
}

}  // namespace detail

// Parses a JSON text into a tree; throws nlohmann's parse error on bad input. Out of line, so the
// parser is compiled once and not in every unit that reads a record.
Json ParseJson(std::string_view text);

// Parses a record from text; throws nlohmann's errors (parse, type or range) on bad input.
template <class T>
T FromJsonText(std::string_view text) {
  return ParseJson(text).get<T>();
}

// As FromJsonText, except that a field of the wrong type, at any depth, reads
// as missing (its default) and is told to report; the rest is kept. A text
// that does not parse, or is not an object, still throws.
template <class T>
T FromJsonTextLenient(std::string_view text, const FieldErrorReport& report) {
  const Json j = ParseJson(text);
  detail::LenientReading reading{&report, {}};
  detail::LenientScope scope(reading);
  return j.get<T>();
}

// One compact object with every field in declaration order, written straight
// to the text as the fields are walked: the same bytes as building the tree
// and printing it, without the tree.
template <class T>
std::string ToJsonText(const T& record) {
  // The last size of this type's text: a record saved again is about as long.
  static thread_local std::size_t lastSize = 0;
  std::string text;
  detail::JsonOut out(text, lastSize + lastSize / 8);
  detail::WriteJson(out, record);
  out.Finish();
  lastSize = text.size();
  return text;
}

// A record's text, the same bytes as ToJsonText, cut where each value of a
// type marked JSON_PIECE() starts: the text before the first, then each
// marked value with what follows it up to the next one.
struct JsonPieces {
  std::string text;
  std::vector<std::size_t> starts;  // of every piece but the first, which starts at 0

  std::vector<std::string_view> Views() const {
    std::vector<std::string_view> views;
    views.reserve(starts.size() + 1);
    std::size_t from = 0;
    for (std::size_t start : starts) {
      views.emplace_back(text.data() + from, start - from);
      from = start;
    }
    views.emplace_back(text.data() + from, text.size() - from);
    return views;
  }
};

template <class T>
JsonPieces ToJsonPieces(const T& record) {
  static thread_local std::size_t lastSize = 0;
  JsonPieces pieces;
  detail::JsonOut out(pieces.text, lastSize + lastSize / 8);
  std::vector<std::size_t>* const previous = std::exchange(detail::pieceStarts, &pieces.starts);
  try {
    detail::WriteJson(out, record);
  } catch (...) {
    detail::pieceStarts = previous;
    throw;
  }
  detail::pieceStarts = previous;
  out.Finish();
  lastSize = pieces.text.size();
  return pieces;
}

}  // namespace engine

namespace nlohmann {

template <>
struct adl_serializer<engine::LazyTextList> {
  template <class BasicJson>
  static void to_json(BasicJson& j, const engine::LazyTextList& value) {
    j = value.Texts();
  }
  template <class BasicJson>
  static void from_json(const BasicJson& j, engine::LazyTextList& value) {
    value = j.template get<std::vector<std::string>>();
  }
};

template <engine::JsonRecord T>
struct adl_serializer<T> {
  template <class BasicJson>
  static void to_json(BasicJson& j, const T& value) {
    j = BasicJson::object();
    const auto& names = engine::detail::FieldNames<T>();
    std::size_t i = 0;
    std::apply([&](const auto&... field) { (engine::detail::WriteField(j[names[i++]], field), ...); }, value.JsonTie());
  }

  template <class BasicJson>
  static void from_json(const BasicJson& j, T& value) {
    if (!j.is_object()) {
      if constexpr (std::is_same_v<BasicJson, engine::Json>) {
        engine::detail::ThrowNotObject(j);
      } else {
        throw nlohmann::detail::type_error::create(302, std::string("type must be object, but is ") + j.type_name(),
                                                   &j);
      }
    }
    ReadFields(j, value, std::make_index_sequence<std::tuple_size_v<decltype(value.JsonTie())>>{});
  }

 private:
  template <class BasicJson, std::size_t... I>
  static void ReadFields(const BasicJson& j, T& value, std::index_sequence<I...>) {
    const auto& names = engine::detail::FieldNames<T>();
    auto fields = value.JsonTie();
    (ReadOne<I>(j, names[I], std::get<I>(fields)), ...);
  }

  template <std::size_t I, class BasicJson, class Field>
  static void ReadOne(const BasicJson& j, const std::string& name, Field& field) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return;
    engine::detail::LenientReading* lenient = engine::detail::lenientReading;
    if (!lenient) {
      engine::detail::ReadField(*it, field);
      return;
    }
    lenient->path.push_back(name);
    try {
      engine::detail::ReadField(*it, field);
    } catch (const nlohmann::detail::exception& e) {
      // What a fresh record holds there, as if the key were missing.
      field = std::get<I>(engine::detail::Fresh<T>().JsonTie());
      engine::detail::ReportLenient(*lenient, e);
    }
    lenient->path.pop_back();
  }
};

}  // namespace nlohmann
