#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <tuple>

namespace engine {

using Json = nlohmann::ordered_json;

// Field-name mapping for records. Inside a struct,
//   JSON_FIELDS(id, name, voices)
// declares the mapped fields in declaration order. Reading takes each key of
// exactly that spelling, ignores unknown keys and leaves a missing (or null)
// key at the field's default; a value of the wrong type is an error (or, in a
// lenient reading, reads as missing). Writing produces one object with every
// field, in that order; a float field is written as the shortest text that
// reads back as the same float.
#define JSON_FIELDS(...)                                 \
  auto JsonTie() { return std::tie(__VA_ARGS__); }       \
  auto JsonTie() const { return std::tie(__VA_ARGS__); } \
  static constexpr std::string_view JsonFieldNames() { return #__VA_ARGS__; }

// Inside a struct whose text is to be stored in pieces (ToJsonPieces): each
// value of it, wherever it is written, starts a new piece.
#define JSON_PIECE() static constexpr bool JsonPieceStart = true;

// A record's header declares its fields with JSON_FIELDS and needs nothing
// more; the sources that read or write records include json_record.h, which
// holds the mapping itself.

}  // namespace engine
