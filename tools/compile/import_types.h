// What the readers of other dictionary formats hand on: headwords in the dictionary's own
// spelling, the HTML bodies they share, and the counts for the summary.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/compile/source.h"

namespace lexmira {

// Where a headword stands in its source, for the messages; places compare in source order.
struct Place {
  enum Kind : std::uint8_t { kLine, kRecord, kSynonym };
  Kind kind = kLine;
  std::uint32_t number = 0;  // 1-based
};

struct ImportHeadword {
  // The dictionary's own spelling as plain text: case, ё, stress marks and unsorted parts kept.
  // The article begins with it.
  std::u16string display;
  // The text the index is built from (unsorted parts left out); the importer normalises it.
  std::u16string indexed;
  // HTML put between the headword and the body (a synonym names its entry there); mostly empty.
  std::u16string intro;
  Place place;
};

using BodyId = std::uint32_t;

// Receives a reader's output one piece at a time, so that no reader holds more than one entry.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  // An HTML fragment that follows a headword in its article; several headwords may share it.
  virtual BodyId AddBody(std::u16string_view html) = 0;
  // In any order: a merged article keeps the order of the headwords' places in the source.
  virtual void AddHeadword(ImportHeadword headword, BodyId body) = 0;
  // How far reading has come in the source's main file, for a progress line.
  virtual void Reading(std::uint64_t /*done*/, std::uint64_t /*total*/) {}
};

struct ImportStats {
  std::string format;                            // "DSL", "StarDict", "dictd"
  std::string title;                             // the dictionary's own name, when it gives one
  std::map<std::string, std::string> languages;  // DSL: index and contents language
  std::uint64_t entries_read = 0;                // headwords handed to the sink
  std::map<std::string, std::uint64_t> skipped;  // reason -> count, entries not handed on
  std::map<std::string, std::uint64_t> dropped_tags;    // markup the conversion left out
  std::map<std::string, std::uint64_t> dropped_fields;  // StarDict data kinds left out
  std::uint64_t media_dropped = 0;                      // sound, picture and resource references
  // Set by the importer.
  std::uint64_t headwords_written = 0;
  std::uint64_t merged = 0;
  std::uint64_t unreachable = 0;
};

// Everything a reader gave, in memory: for the tests and for reading arbitrary bytes.
struct ImportedEntry {
  ImportHeadword headword;
  std::u16string body;
};

class CollectingSink : public EntrySink {
 public:
  BodyId AddBody(std::u16string_view html) override;
  void AddHeadword(ImportHeadword headword, BodyId body) override;
  // In source order (of their places).
  std::vector<ImportedEntry> Take();

 private:
  std::vector<std::u16string> bodies_;
  std::vector<ImportedEntry> entries_;
};

// "NAME: byte N: text"
ECompileError ByteError(const std::string& name, std::uint64_t byte, std::string_view text);
// "NAME: text"
ECompileError FileError(const std::string& name, std::string_view text);

}  // namespace lexmira
