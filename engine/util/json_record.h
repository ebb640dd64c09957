#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

// Field-name mapping for records. Inside a struct,
//   JSON_FIELDS(id, name, voices)
// declares the mapped fields in declaration order. Reading takes each key of
// exactly that spelling, ignores unknown keys and leaves a missing (or null)
// key at the field's default; a value of the wrong type is an error. Writing
// produces one object with every field, in that order.
#define JSON_FIELDS(...)                                                    \
  auto JsonTie() { return std::tie(__VA_ARGS__); }                           \
  auto JsonTie() const { return std::tie(__VA_ARGS__); }                     \
  static constexpr std::string_view JsonFieldNames() { return #__VA_ARGS__; }

template <class T>
concept JsonRecord = requires(T t) {
  t.JsonTie();
  T::JsonFieldNames();
};

namespace detail {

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

// nlohmann quietly reads true, 1.5 or 2^40 into an int (as 1, 1 and 0); an
// integer field takes only a JSON integer that fits it.
template <class BasicJson, class Field>
void ReadField(const BasicJson& j, Field& field) {
  if constexpr (std::is_integral_v<Field> && !std::is_same_v<Field, bool>) {
    if (!j.is_number_integer()) {
      throw nlohmann::detail::type_error::create(
          302, std::string("type must be an integer, but is ") + (j.is_number_float() ? "a fraction" : j.type_name()),
          &j);
    }
    const bool fits = j.is_number_unsigned() ? std::in_range<Field>(j.template get<std::uint64_t>())
                                             : std::in_range<Field>(j.template get<std::int64_t>());
    if (!fits) throw nlohmann::detail::out_of_range::create(406, "integer out of range: " + j.dump(), &j);
    field = j.template get<Field>();
  } else {
    j.get_to(field);
  }
}

}  // namespace detail

// Parses a record from text; throws nlohmann's errors (parse, type or range) on bad input.
template <class T>
T FromJsonText(std::string_view text) {
  return Json::parse(text).get<T>();
}

template <class T>
std::string ToJsonText(const T& record) {
  Json j = record;
  return j.dump();
}

}  // namespace engine

namespace nlohmann {

template <engine::JsonRecord T>
struct adl_serializer<T> {
  template <class BasicJson>
  static void to_json(BasicJson& j, const T& value) {
    j = BasicJson::object();
    const auto& names = engine::detail::FieldNames<T>();
    std::size_t i = 0;
    std::apply([&](const auto&... field) { ((j[names[i++]] = field), ...); }, value.JsonTie());
  }

  template <class BasicJson>
  static void from_json(const BasicJson& j, T& value) {
    if (!j.is_object()) {
      throw nlohmann::detail::type_error::create(302, std::string("type must be object, but is ") + j.type_name(), &j);
    }
    const auto& names = engine::detail::FieldNames<T>();
    std::size_t i = 0;
    std::apply(
        [&](auto&... field) {
          (([&] {
             auto it = j.find(names[i++]);
             if (it != j.end() && !it->is_null()) engine::detail::ReadField(*it, field);
           }()),
           ...);
        },
        value.JsonTie());
  }
};

}  // namespace nlohmann
