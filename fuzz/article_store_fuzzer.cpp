// The article store over a real mapped file: an index of arbitrary values (numbers or not) and
// an article file of arbitrary bytes. Every fetch either fails with one of the store's errors
// or returns a text that lies inside the file and holds no U+0000.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "store/article_store.h"
#include "store/dic_index.h"

using lexmira::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static const std::int64_t kGranularities[] = {2, 16, 4096, 65536};
  const std::int64_t granularity = input.PickValueInArray(kGranularities);
  const int count = input.ConsumeIntegralInRange(0, 48);
  std::u16string index_text;
  std::int64_t end = 0;
  for (int i = 0; i < count; ++i) {
    index_text += u"Х";
    index_text += lexmira::kNameValueSeparator;
    switch (input.ConsumeIntegralInRange(0, 3)) {
      case 0:  // the next article's end, as a compiler writes it
        end += 2 + 2 * input.ConsumeIntegralInRange(0, 300);
        for (char c : std::to_string(end)) index_text += static_cast<char16_t>(c);
        break;
      case 1:  // any 32-bit number
        for (char c : std::to_string(input.ConsumeIntegral<std::int32_t>())) {
          index_text += static_cast<char16_t>(c);
        }
        break;
      case 2:  // any text
        for (char c : input.ConsumeRandomLengthString(12)) {
          index_text += static_cast<char16_t>(static_cast<unsigned char>(c));
        }
        break;
      default:  // no separator at all: no headword, no value
        index_text.resize(index_text.size() - 2);
        break;
    }
    index_text += u"\r\n";
  }
  const std::string file = input.ConsumeRemainingBytesAsString();

  lexmira::DicIndex index;
  index.LoadText(index_text);
  const std::filesystem::path path = lexmira::fuzz::TempFolder() / "a.uvs";
  lexmira::fuzz::WriteFile(path, file);
  lexmira::ArticleStore store(index);
  store.SetGranularity(granularity);
  try {
    store.OpenStore(path);
  } catch (const lexmira::Exception& e) {
    Require(file.empty(), "only an empty file fails to open");
    Require(e.Message() == "Объект отображения не создан", "an empty file cannot be mapped");
  }
  for (std::int32_t i = -1; i <= index.Count(); ++i) {
    try {
      const std::u16string text = store.GetArticle(i);
      Require(i >= 0 && i < index.Count(), "only positions of the index have articles");
      Require(text.find(u'\0') == std::u16string::npos, "an article ends at its U+0000");
      // Article i is read from the file's byte P + 2, P being the value before it; a value of
      // -1 or -2 still begins inside the file (at the lead-in), an odd one between two units.
      const std::int64_t p = i == 0 ? 0 : index.IntValue(i - 1);
      Require(p + 2 >= 0 && p + 2 + 2 * static_cast<std::int64_t>(text.size()) <=
                                static_cast<std::int64_t>(file.size()),
              "an article lies inside the file");
      Require(text == lexmira::fuzz::Units(std::string_view(file).substr(
                          static_cast<std::size_t>(p) + 2, 2 * text.size())),
              "an article is the file's text after its value");
    } catch (const lexmira::EConvertError&) {
    } catch (const lexmira::EListError&) {
    } catch (const lexmira::Exception& e) {
      Require(e.Message() == "ошибка отображения данных", "the store's own error");
    }
  }
  store.CloseStore();
  return 0;
}
