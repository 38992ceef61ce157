// The StarDict reader on outside bytes: the input holds the .ifo, the .idx, the .dict and the
// .syn, one after the other between separator lines.
#include <cstddef>
#include <cstdint>

#include "fuzz/import_fuzz.h"
#include "tools/compile/stardict_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = lexmira::fuzz::Parts(lexmira::fuzz::Bytes(data, size), 4);
  const std::optional<std::string_view> syn =
      parts[3].empty() ? std::nullopt : std::optional<std::string_view>(parts[3]);
  lexmira::fuzz::CheckImport(
      [&] { return lexmira::ReadStarDictBytes(parts[0], parts[1], parts[2], syn); }, "test.");
  return 0;
}
