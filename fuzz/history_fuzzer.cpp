// The history file from outside bytes, through the viewer's own load and save in a working
// folder of its own: what is saved reads back as the items the entry box held (lower case; a
// lone surrogate, which UTF-8 cannot carry, as U+FFFD), a second save writes the same bytes,
// and AddToHistory keeps its word unique and at the top.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "entry/history.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "platform/unicode.h"
#include "support/fakes.h"

using lexmira::fuzz::Require;
using lexmira::testing::FakeEntry;

namespace {

std::u16string AsSaved(std::u16string_view item) {
  std::u16string out;
  for (std::size_t i = 0; i < item.size(); ++i) {
    const char16_t c = item[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < item.size() && item[i + 1] >= 0xDC00 &&
        item[i + 1] <= 0xDFFF) {
      out += c;
      out += item[++i];
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out += u'\uFFFD';
    } else {
      out += c;
    }
  }
  return out;
}

int CopiesOf(const std::vector<std::u16string>& items, std::u16string_view word) {
  int copies = 0;
  for (const auto& item : items) copies += lexmira::SameText(item, word) ? 1 : 0;
  return copies;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The history lives in CFiles of the working directory.
  Require(chdir(lexmira::fuzz::TempFolder().c_str()) == 0, "entering the working folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::u16string word = lexmira::Utf8ToUtf16(input.ConsumeRandomLengthString(40));
  const std::string file = input.ConsumeRemainingBytesAsString();
  std::filesystem::create_directory("CFiles");
  lexmira::fuzz::WriteFile(lexmira::HistoryPath(), file);

  FakeEntry entry;
  lexmira::LoadHistory(entry);
  const std::vector<std::u16string> items = entry.Items();
  for (const auto& item : items) {
    Require(lexmira::LowerCase(item) == item, "the box holds its items in lower case");
  }

  lexmira::SaveHistory(entry);
  const std::string saved = lexmira::fuzz::ReadFile(lexmira::HistoryPath());
  FakeEntry again;
  lexmira::LoadHistory(again);
  Require(again.ItemCount() == static_cast<int>(items.size()), "as many items read back");
  for (std::size_t i = 0; i < items.size(); ++i) {
    Require(again.Item(static_cast<int>(i)) == AsSaved(items[i]), "each item reads back");
  }
  lexmira::SaveHistory(again);
  Require(lexmira::fuzz::ReadFile(lexmira::HistoryPath()) == saved,
          "saving what was read writes the same bytes");

  const int before = entry.ItemCount();
  const int copies_before = CopiesOf(items, word);
  lexmira::AddToHistory(entry, word);
  Require(entry.Item(0) == lexmira::LowerCase(word), "the word goes to the top");
  const int expected = copies_before > 0 ? before
                       : before == 0     ? 1
                       : before >= 24    ? before
                                         : before + 1;
  Require(entry.ItemCount() == expected, "the list keeps its length or grows by one, to 24");
  Require(CopiesOf(entry.Items(), word) == (copies_before > 0 ? copies_before : 1),
          "an added word takes the place of its first copy");
  return 0;
}
