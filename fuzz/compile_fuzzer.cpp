// The dictionary compiler end to end: whatever source it accepts, the viewer reads back through
// its own index, range table and article store as exactly the entries compiled.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "lookup/search_key.h"
#include "platform/errors.h"
#include "platform/text_file.h"
#include "store/article_store.h"
#include "store/dic_index.h"
#include "store/letter_ranges.h"
#include "tools/compile/compiler.h"

using lexmira::fuzz::Require;

// The input's first byte chooses the options and the rest is the source text, so an empty input
// has nothing to choose by and is passed over. Only ECompileError counts as a refusal; another
// exception type leaves the function and ends the run as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  lexmira::CompileOptions options;
  // The two options are the low base-3 digits of the byte, so the values 0 to 8 already reach all
  // nine pairs. A 7, for example, gives encoding 7 % 3 = 1 and range mode 7 / 3 % 3 = 2.
  options.encoding = static_cast<lexmira::IndexEncoding>(data[0] % 3);
  options.ranges = static_cast<lexmira::RangeMode>(data[0] / 3 % 3);
  lexmira::CompiledDictionary out;
  try {
    out = lexmira::Compile(lexmira::fuzz::Bytes(data + 1, size - 1), "source", options);
  } catch (const lexmira::ECompileError& e) {
    Require(e.Message().starts_with("source:"), "a refusal names the source and the line");
    return 0;
  }
  const auto count = static_cast<std::int32_t>(out.entries.size());

  lexmira::DicIndex index;
  index.LoadText(lexmira::DecodeText(out.ogl));
  Require(index.Count() == count, "one index line per entry");
  for (std::int32_t i = 0; i < count; ++i) {
    Require(index.Headword(i) == out.entries[static_cast<std::size_t>(i)].headword,
            "the index holds each headword as compiled");
  }

  Require(out.dvc.has_value() == (options.ranges != lexmira::RangeMode::kNone),
          "a range table exactly when asked for");
  if (out.dvc) {
    Require(out.dvc->size() == lexmira::kLetterRangeRecordSize, "a table of 472 bytes");
    lexmira::LetterRanges ranges;
    ranges.Decode(*out.dvc);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::u16string_view h = index.Headword(i);
      // An empty headword has no first letter to choose an entry by, so it is checked against
      // entry 0. Both bounds of a range are inclusive.
      const lexmira::LetterRange& r = ranges[h.empty() ? 0 : lexmira::RangeEntry(h)];
      Require(r.first <= i && i <= r.last, "each headword lies in its letter's range");
    }
  }

  const std::filesystem::path path = lexmira::fuzz::TempFolder() / "c.uvs";
  // Each input rewrites the same file in the process's folder, so the store is opened only after
  // this write and is closed again before the next input replaces the file.
  lexmira::fuzz::WriteFile(path, out.uvs);
  lexmira::ArticleStore store(index);
  store.SetGranularity(4096);
  store.OpenStore(path);
  for (std::int32_t i = 0; i < count; ++i) {
    Require(store.GetArticle(i) == out.entries[static_cast<std::size_t>(i)].article,
            "the store gives back each article as compiled");
  }
  store.CloseStore();
  return 0;
}
