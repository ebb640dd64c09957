#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A list of texts that a record read from JSON may leave unread: it keeps the list's JSON array
// (checked as it was skipped) and the document that holds it, and reads the texts when first
// asked for them. A document of a thousand categories is then read for what a screen shows, and
// each category's phrases when that category is used. Otherwise a plain list of texts; reading
// is not safe from two threads at once.
class LazyTextList {
 public:
  using value_type = std::string;
  using const_iterator = std::vector<std::string>::const_iterator;

  LazyTextList() = default;
  LazyTextList(std::vector<std::string> texts) : texts_(std::move(texts)) {}  // NOLINT: a list stands for it
  LazyTextList(std::initializer_list<std::string> texts) : texts_(texts) {}
  // `array` is a JSON array of strings, already checked, within `document`.
  LazyTextList(std::shared_ptr<const std::string> document, std::string_view array)
      : document_(std::move(document)), array_(array) {}

  const std::vector<std::string>& Texts() const {
    if (document_) Read();
    return texts_;
  }
  std::vector<std::string>& Texts() {
    if (document_) Read();
    return texts_;
  }
  operator const std::vector<std::string>&() const { return Texts(); }  // NOLINT: read as the list it is
  // Whether the texts are still to be read.
  bool Unread() const { return document_ != nullptr; }

  std::size_t size() const { return Texts().size(); }
  bool empty() const { return Texts().empty(); }
  const std::string& operator[](std::size_t i) const { return Texts()[i]; }
  const std::string& front() const { return Texts().front(); }
  const std::string& back() const { return Texts().back(); }
  const_iterator begin() const { return Texts().begin(); }
  const_iterator end() const { return Texts().end(); }
  void push_back(std::string text) { Texts().push_back(std::move(text)); }

  friend bool operator==(const LazyTextList& a, const LazyTextList& b) { return a.Texts() == b.Texts(); }
  friend bool operator==(const LazyTextList& a, const std::vector<std::string>& b) { return a.Texts() == b; }

 private:
  void Read() const;

  mutable std::vector<std::string> texts_;
  mutable std::shared_ptr<const std::string> document_;
  mutable std::string_view array_;
};

}  // namespace engine
