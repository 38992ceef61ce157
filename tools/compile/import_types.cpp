/*
 * Collects a reader's output in memory, returns it in source order and builds error messages that
 * begin with the source's name.
 */
#include "tools/compile/import_types.h"

#include <algorithm>

namespace lexmira {

BodyId CollectingSink::AddBody(std::u16string_view html) {
  bodies_.emplace_back(html);
  return static_cast<BodyId>(bodies_.size() - 1);
}

// The body is copied into the entry, so headwords sharing one each get their own; an id that
// AddBody never returned throws std::out_of_range.
void CollectingSink::AddHeadword(ImportHeadword headword, BodyId body) {
  entries_.push_back(ImportedEntry{std::move(headword), bodies_.at(body)});
}

std::vector<ImportedEntry> CollectingSink::Take() {
  std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
    const Place& x = a.headword.place;
    const Place& y = b.headword.place;
    return x.kind != y.kind ? x.kind < y.kind : x.number < y.number;
  });
  return std::move(entries_);
}

ECompileError ByteError(const std::string& name, std::uint64_t byte, std::string_view text) {
  return ECompileError(name + ": byte " + std::to_string(byte) + ": " + std::string(text));
}

ECompileError FileError(const std::string& name, std::string_view text) {
  return ECompileError(name + ": " + std::string(text));
}

}  // namespace lexmira
