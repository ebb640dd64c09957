/*
 * Splits a form body at '&' and '=' before decoding, so an escaped separator such as %26 stays
 * part of its value. Decode does the splitting and passes each half to DecodeComponent;
 * DecodeByName folds the result into a map. Nothing is kept between calls.
 */
#include "url_form.h"

#include <stdexcept>

namespace server {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

std::string UrlForm::DecodeComponent(const std::string& text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      decoded += ' ';
    } else if (c != '%') {
      decoded += c;
    } else {
      // A digit missing at the end of the text counts as bad, so "%4" throws just as "%4G" does.
      const int upper = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      const int lower = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (upper < 0 || lower < 0) {
        throw std::invalid_argument("broken percent escape in '" + text + "'");
      }
      // "%2B" gives 2 * 16 + 11 = 43, a '+' that is not turned into a space.
      decoded += static_cast<char>(upper * 16 + lower);
      i += 2;
    }
  }
  return decoded;
}

UrlForm::Fields UrlForm::Decode(const std::string& body) {
  Fields fields;
  std::size_t start = 0;
  while (start <= body.size()) {
    auto end = body.find('&', start);
    if (end == std::string::npos) {
      end = body.size();
    }
    const std::string pair = body.substr(start, end - start);
    if (!pair.empty()) {
      const auto equals = pair.find('=');
      if (equals == std::string::npos) {
        fields.emplace_back(DecodeComponent(pair), "");
      } else {
        fields.emplace_back(DecodeComponent(pair.substr(0, equals)), DecodeComponent(pair.substr(equals + 1)));
      }
    }
    // At the last pair `end` is the body's size, so `start` passes it and the loop ends.
    start = end + 1;
  }
  return fields;
}

std::map<std::string, std::string> UrlForm::DecodeByName(const std::string& body) {
  std::map<std::string, std::string> form;
  for (auto& [name, value] : Decode(body)) {
    form[name] = std::move(value);
  }
  return form;
}

}  // namespace server
